// CTaskFile: an ordered tree of tasks that serves as the in-memory exchange list
// between the catalogue and its exports, writers and importers. Nothing reads or
// writes a task file on disk.
//
// Task handles (HTASKITEM) stay valid for the life of the task file. Children
// are kept in the order they were made in. A task file is used by one thread at
// a time; it has no lock.
#pragma once

#include <deque>
#include <string>

struct CTaskItem
{
    int id = 0;
    std::wstring title;
    std::wstring fileReferencePath; // the catalogue entry's source
    std::wstring localUrl;          // the catalogue entry's local page
    double lastModifiedOle = 0;     // days since 1899-12-30, as the entries keep it
    CTaskItem* parent = nullptr;
    CTaskItem* firstChild = nullptr;
    CTaskItem* lastChild = nullptr;
    CTaskItem* next = nullptr;
};

using HTASKITEM = CTaskItem*;

class CTaskFile
{
public:
    CTaskFile() = default;
    CTaskFile(const CTaskFile&) = delete;
    CTaskFile& operator=(const CTaskFile&) = delete;

    // A new task, last under `parent` (nullptr: the top level), keeping `id`.
    HTASKITEM NewTask(const std::wstring& title, HTASKITEM parent, int id);

    void SetTaskTitle(HTASKITEM task, const std::wstring& title) { task->title = title; }
    void SetTaskFileReferencePath(HTASKITEM task, const std::wstring& path)
    {
        task->fileReferencePath = path;
    }
    void SetTaskLocalURL(HTASKITEM task, const std::wstring& url) { task->localUrl = url; }
    void SetTaskLastModifiedOle(HTASKITEM task, double when) { task->lastModifiedOle = when; }

    const std::wstring& GetTaskTitle(HTASKITEM task) const { return task->title; }
    const std::wstring& GetTaskFileReferencePath(HTASKITEM task) const
    {
        return task->fileReferencePath;
    }
    const std::wstring& GetTaskLocalURL(HTASKITEM task) const { return task->localUrl; }
    double GetTaskLastModifiedOle(HTASKITEM task) const { return task->lastModifiedOle; }
    int GetTaskID(HTASKITEM task) const { return task->id; }

    // The first child of `parent` (nullptr: the first top-level task), or nullptr.
    HTASKITEM GetFirstTask(HTASKITEM parent = nullptr) const
    {
        return parent ? parent->firstChild : m_firstTop;
    }
    HTASKITEM GetNextTask(HTASKITEM task) const { return task->next; }
    HTASKITEM GetParentTask(HTASKITEM task) const { return task->parent; }

    // Every task of every level.
    int GetTaskCount() const { return static_cast<int>(m_tasks.size()); }

    int GetFileVersion() const { return m_fileVersion; }
    const std::wstring& GetProjectName() const { return m_projectName; }
    void SetFileVersion(int version) { m_fileVersion = version; }
    void SetProjectName(const std::wstring& name) { m_projectName = name; }

private:
    std::deque<CTaskItem> m_tasks; // a deque keeps the addresses of its elements
    CTaskItem* m_firstTop = nullptr;
    CTaskItem* m_lastTop = nullptr;
    int m_fileVersion = 0;
    std::wstring m_projectName;
};
