#include "folivo/engine/TaskFile.h"

HTASKITEM CTaskFile::NewTask(const std::wstring& title, HTASKITEM parent, int id)
{
    CTaskItem& task = m_tasks.emplace_back();
    task.id = id;
    task.title = title;
    task.parent = parent;
    CTaskItem*& first = parent ? parent->firstChild : m_firstTop;
    CTaskItem*& last = parent ? parent->lastChild : m_lastTop;
    if (last)
        last->next = &task;
    else
        first = &task;
    last = &task;
    return &task;
}
