/*
 * Builds a tree of tasks whose nodes and UTF-8 texts live in page arenas, so a task holds only
 * views and plain pointers. New tasks are linked at the end of their parent's child list, or of
 * the top list when there is no parent. Texts share the task store unless Reserve has set them
 * apart, and every text passes through Room, which picks the arena and counts the bytes.
 */
#include "folivo/engine/TaskFile.h"

#include <cstring>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/codepage/CodePage.h"

// The store hands out raw memory and never runs destructors.
static_assert(std::is_trivially_destructible_v<CTaskItem>);

CTaskFile& CTaskFile::operator=(CTaskFile&& other) noexcept
{
    // Takes the old contents, which are released on return, so `other` does not receive them in
    // the swap.
    CTaskFile gone(std::move(*this));
    Swap(other);
    return *this;
}

void CTaskFile::Swap(CTaskFile& other) noexcept
{
    m_store.Swap(other.m_store);
    m_texts.Swap(other.m_texts);
    std::swap(m_textsApart, other.m_textsApart);
    std::swap(m_spare, other.m_spare);
    std::swap(m_taskCount, other.m_taskCount);
    std::swap(m_textSize, other.m_textSize);
    std::swap(m_firstTop, other.m_firstTop);
    std::swap(m_lastTop, other.m_lastTop);
    std::swap(m_fileVersion, other.m_fileVersion);
    m_projectName.swap(other.m_projectName);
}

char* CTaskFile::Room(size_t size)
{
    m_textSize += size;
    return static_cast<char*>((m_textsApart ? m_texts : m_store).Allocate(size, 1));
}

void CTaskFile::Reserve(std::size_t taskBytes, std::size_t textBytes)
{
    // Texts are set apart only before the first one is stored; once apart, they stay so on later
    // calls.
    if (textBytes >= kTextsApartFrom && m_textSize == 0)
        m_textsApart = true;
    if (m_textsApart)
    {
        m_store.Reserve(taskBytes);
        m_texts.Reserve(textBytes);
    }
    else
        m_store.Reserve(taskBytes + textBytes);
}

plat::CPageArena CTaskFile::TakeTexts()
{
    // The tasks' views still point into the arena handed over, so it must outlive their use. Later
    // texts go to the task store.
    m_textsApart = false;
    return std::move(m_texts);
}

std::string_view CTaskFile::Keep(std::string_view utf8)
{
    if (utf8.empty())
        return {};
    char* at = Room(utf8.size());
    std::memcpy(at, utf8.data(), utf8.size());
    return {at, utf8.size()};
}

std::string_view CTaskFile::KeepWide(const std::wstring& text)
{
    const size_t size = plat::Utf8Length(text);
    if (size == 0)
        return {};
    char* at = Room(size);
    plat::EncodeUtf8(text, size, at);
    return {at, size};
}

std::wstring CTaskFile::Wide(std::string_view utf8)
{
    std::wstring text = plat::Utf8ToWide(utf8);
    text.shrink_to_fit(); // sized for the bytes; kept texts take only what they need
    return text;
}

HTASKITEM CTaskFile::NewTaskUtf8(std::string_view title, HTASKITEM parent, int id)
{
    CTaskItem& task = *new (m_store.Allocate(sizeof(CTaskItem), alignof(CTaskItem))) CTaskItem;
    ++m_taskCount;
    task.id = id;
    task.title = Keep(title);
    task.parent = parent;
    // References to the list ends, so one piece of code links both a child and a top task.
    CTaskItem*& first = parent ? parent->firstChild : m_firstTop;
    CTaskItem*& last = parent ? parent->lastChild : m_lastTop;
    if (last)
        last->next = &task;
    else
        first = &task;
    last = &task;
    return &task;
}

HTASKITEM CTaskFile::NewTask(const std::wstring& title, HTASKITEM parent, int id)
{
    HTASKITEM task = NewTaskUtf8({}, parent, id);
    task->title = KeepWide(title);
    return task;
}

void CTaskFile::SetTaskTitle(HTASKITEM task, const std::wstring& title)
{
    // The old title's bytes stay in the arena and in m_textSize.
    task->title = KeepWide(title);
}

void CTaskFile::SetTaskFileReferencePath(HTASKITEM task, const std::wstring& path)
{
    task->fileReferencePath = KeepWide(path);
}

void CTaskFile::SetTaskLocalURL(HTASKITEM task, const std::wstring& url)
{
    task->localUrl = KeepWide(url);
}

void CTaskFile::AppendTasks(CTaskFile&& from)
{
    if (m_taskCount == 0)
    {
        // Swapping whole arenas leaves the tasks where they are, so their links and views stay
        // valid. This file keeps its own version and project name.
        m_store.Swap(from.m_store);
        m_texts.Swap(from.m_texts);
        std::swap(m_textsApart, from.m_textsApart);
        std::swap(m_taskCount, from.m_taskCount);
        std::swap(m_textSize, from.m_textSize);
        std::swap(m_firstTop, from.m_firstTop);
        std::swap(m_lastTop, from.m_lastTop);
    }
    else
    {
        // Copied task by task, parents before children, without recursion.
        std::vector<std::pair<HTASKITEM, HTASKITEM>> pending; // (task of `from`, new parent)
        std::vector<HTASKITEM> top;
        for (HTASKITEM t = from.m_firstTop; t; t = t->next)
            top.push_back(t);
        // Pushed in reverse because the stack pops from the back. With tops A and B and A's child
        // C, the copies are made A, C, B, so siblings keep their order.
        for (auto it = top.rbegin(); it != top.rend(); ++it)
            pending.emplace_back(*it, nullptr);
        while (!pending.empty())
        {
            auto [task, parent] = pending.back();
            pending.pop_back();
            HTASKITEM made = NewTaskUtf8(task->title, parent, task->id);
            made->fileReferencePath = Keep(task->fileReferencePath);
            made->localUrl = Keep(task->localUrl);
            made->lastModifiedOle = task->lastModifiedOle;
            std::vector<HTASKITEM> children;
            for (HTASKITEM c = task->firstChild; c; c = c->next)
                children.push_back(c);
            for (auto it = children.rbegin(); it != children.rend(); ++it)
                pending.emplace_back(*it, made);
        }
    }
    // Leaves `from` without tasks but with its version and project name; what remained of its
    // arenas goes with `emptied`.
    CTaskFile emptied;
    emptied.m_fileVersion = from.m_fileVersion;
    emptied.m_projectName.swap(from.m_projectName);
    from.Swap(emptied);
}
