// CTaskFile: an ordered tree of tasks that serves as the in-memory exchange list
// between the catalogue and its exports, writers and importers. Nothing reads or
// writes a task file on disk.
//
// Task handles (HTASKITEM) stay valid for the life of the task file (and go
// along when it is moved). Children are kept in the order they were made in.
// The tasks and their texts (UTF-8) are kept in page blocks of the task file's
// own, so that a catalogue of a hundred thousand entries costs little beside
// the catalogue itself; a code point that no Unicode text can hold (a lone
// surrogate) reads back as U+FFFD. A task file is used by one thread at a
// time; it has no lock.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/memory/PageBlock.h"

struct CTaskItem
{
    int id = 0;
    double lastModifiedOle = 0; // days since 1899-12-30, as the entries keep it
    CTaskItem* parent = nullptr;
    CTaskItem* firstChild = nullptr;
    CTaskItem* lastChild = nullptr;
    CTaskItem* next = nullptr;
    // Valid UTF-8, in the task file's blocks.
    std::string_view title;
    std::string_view fileReferencePath; // the catalogue entry's source
    std::string_view localUrl;          // the catalogue entry's local page
};

using HTASKITEM = CTaskItem*;

class CTaskFile
{
public:
    CTaskFile() = default;
    CTaskFile(const CTaskFile&) = delete;
    CTaskFile& operator=(const CTaskFile&) = delete;
    CTaskFile(CTaskFile&& other) noexcept { Swap(other); }
    CTaskFile& operator=(CTaskFile&& other) noexcept;
    void Swap(CTaskFile& other) noexcept;

    // A new task, last under `parent` (nullptr: the top level), keeping `id`.
    HTASKITEM NewTask(const std::wstring& title, HTASKITEM parent, int id);
    // The same with the title as UTF-8 (it must be valid UTF-8, without
    // surrogates).
    HTASKITEM NewTaskUtf8(std::string_view title, HTASKITEM parent, int id);

    void SetTaskTitle(HTASKITEM task, const std::wstring& title);
    void SetTaskFileReferencePath(HTASKITEM task, const std::wstring& path);
    void SetTaskLocalURL(HTASKITEM task, const std::wstring& url);
    void SetTaskLastModifiedOle(HTASKITEM task, double when) { task->lastModifiedOle = when; }
    // The same with valid UTF-8.
    void SetTaskFileReferencePathUtf8(HTASKITEM task, std::string_view path)
    {
        task->fileReferencePath = Keep(path);
    }
    void SetTaskLocalURLUtf8(HTASKITEM task, std::string_view url) { task->localUrl = Keep(url); }

    std::wstring GetTaskTitle(HTASKITEM task) const { return Wide(task->title); }
    std::wstring GetTaskFileReferencePath(HTASKITEM task) const
    {
        return Wide(task->fileReferencePath);
    }
    std::wstring GetTaskLocalURL(HTASKITEM task) const { return Wide(task->localUrl); }
    // The same as the task file keeps them: valid UTF-8.
    std::string_view GetTaskTitleUtf8(HTASKITEM task) const { return task->title; }
    std::string_view GetTaskFileReferencePathUtf8(HTASKITEM task) const
    {
        return task->fileReferencePath;
    }
    std::string_view GetTaskLocalURLUtf8(HTASKITEM task) const { return task->localUrl; }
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
    int GetTaskCount() const { return m_taskCount; }
    // The bytes of every text the tasks hold, as UTF-8.
    std::size_t GetTextSize() const { return m_textSize; }
    // Room for about `taskBytes` of tasks and `textBytes` of texts (a reader
    // that knows the size of its input); more comes as it is needed. Texts of
    // kTextsApartFrom bytes or more, reserved before the first text, get a
    // block of their own, which whoever takes the tasks over may keep
    // (TakeTexts); fewer lie among the tasks.
    void Reserve(std::size_t taskBytes, std::size_t textBytes);
    static constexpr std::size_t kTextsApartFrom = std::size_t{4} << 20;
    // Memory that whoever takes the tasks over may use for its own (the
    // catalogue file, read and done with); it goes with the tasks.
    void KeepSpare(plat::CPageBlock&& block) { m_spare = std::move(block); }
    plat::CPageBlock TakeSpare() { return std::move(m_spare); }
    // Whether the tasks' texts lie in memory of their own (see Reserve).
    bool TextsApart() const { return m_textsApart; }
    // That memory, for whoever takes the tasks over and keeps their texts as
    // they are: the texts stay where they are (views of them stay valid),
    // and texts given to the tasks afterwards lie among the tasks. Empty
    // when the texts are not apart.
    plat::CPageArena TakeTexts();

    int GetFileVersion() const { return m_fileVersion; }
    const std::wstring& GetProjectName() const { return m_projectName; }
    void SetFileVersion(int version) { m_fileVersion = version; }
    void SetProjectName(const std::wstring& name) { m_projectName = name; }

    // Appends the top-level tasks of `from` (with their subtrees) after this
    // file's own; `from` is left empty. The tasks move with their handles when
    // this file has none yet.
    void AppendTasks(CTaskFile&& from);

    // Text as the task file keeps it, the wide form exactly sized.
    static std::wstring Wide(std::string_view utf8);

private:
    // Room for `size` bytes of text in the blocks.
    char* Room(size_t size);
    std::string_view Keep(std::string_view utf8);
    std::string_view KeepWide(const std::wstring& text);

    // The tasks and their texts; the texts apart when m_textsApart.
    // Addresses never change.
    plat::CPageArena m_store;
    plat::CPageArena m_texts;
    bool m_textsApart = false;
    plat::CPageBlock m_spare;
    int m_taskCount = 0;
    std::size_t m_textSize = 0;
    CTaskItem* m_firstTop = nullptr;
    CTaskItem* m_lastTop = nullptr;
    int m_fileVersion = 0;
    std::wstring m_projectName;
};
