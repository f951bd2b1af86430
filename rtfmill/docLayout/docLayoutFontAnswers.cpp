/*
 * Keeps the answers to fontconfig questions from one run to the next in a cache file, so that a
 * question already answered needs no new query. docFontconfigAnswer looks the question up in one
 * process-wide set, loaded on first use, and calls the caller's function only on a miss. A new
 * answer marks the set unwritten; it is saved at once, or when the last open DocFontAnswersBatch
 * ends. One mutex guards all of this state.
 */
#include "docLayout/docLayoutFontAnswers.h"

#include "docLayout/docLayoutFontconfig.h"

#include "appUtil/utilCacheFile.h"

#include <iterator>
#include <mutex>

namespace
{
// Changes whenever what is kept changes.
const char answersMagic[] = "Rtfmill fontconfig answers 1";

// Reader and writer share this field list, so the order in the file cannot differ between them.
template <typename Io> void choiceFields(Io& io, DocFontChoice* choice)
{
    io.string(&choice->file);
    io.value(choice->index);
    io.value(choice->flags);
}
} // namespace

bool DocFontAnswers::read(const std::string& file, const std::string& environment)
{
    // Emptied first and filled only at the end: a false return leaves no answers rather than part
    // of a file.
    m_answers.clear();
    // Far more than the answers kept take: not read at all.
    if (utilFileStamp(file).size > static_cast<long long>(4096 * DOC_FONT_ANSWERS_MOST_KEPT))
        return false;
    std::string bytes;
    if (!utilCacheFileRead(file, &bytes))
        return false;
    UtilCacheReader r(bytes.data(), bytes.size());
    std::string magic, kept;
    UtilFileStamp program{"", -1, -1};
    r.string(&magic);
    r.stamp(&program);
    r.string(&kept);
    if (r.failed || magic != answersMagic || !utilSameStamp(program, utilProgramStamp()) ||
        kept != environment)
        return false;
    // A single source whose stamp no longer matches the disk discards every answer.
    for (int64_t n = r.count64(), i = 0; i < n; i++)
    {
        UtilFileStamp source{"", -1, -1};
        r.stamp(&source);
        if (r.failed || !utilSameStamp(source, utilFileStamp(source.path)))
            return false;
    }
    std::map<std::string, DocFontAnswer> answers;
    const int64_t count = r.count64();
    // A file of more answers than are kept is not this program's.
    if (count > static_cast<int64_t>(DOC_FONT_ANSWERS_MOST_KEPT))
        return false;
    for (int64_t n = count, i = 0; !r.failed && i < n; i++)
    {
        std::string question;
        r.string(&question);
        DocFontAnswer& answer = answers[question];
        answer.resize(static_cast<size_t>(std::max<int64_t>(r.count64(), 0)));
        for (DocFontChoice& choice : answer)
            choiceFields(r, &choice);
    }
    // Bytes left over after the last answer also reject the file.
    if (r.failed || !r.atEnd())
        return false;
    m_answers = std::move(answers);
    return true;
}

int DocFontAnswers::write(const std::string& file, const std::string& environment,
                          const std::vector<std::string>& sources) const
{
    // The parts must go out in the order read takes them: magic, program stamp, environment,
    // counted source stamps, counted answers.
    UtilCacheWriter w;
    std::string magic = answersMagic;
    UtilFileStamp program = utilProgramStamp();
    w.string(&magic);
    w.stamp(&program);
    w.string(&environment);
    w.value<int64_t>(static_cast<int64_t>(sources.size()));
    for (const std::string& path : sources)
    {
        UtilFileStamp source = utilFileStamp(path);
        w.stamp(&source);
    }
    w.value<int64_t>(static_cast<int64_t>(m_answers.size()));
    for (const auto& [question, answer] : m_answers)
    {
        w.string(&question);
        w.value<int64_t>(static_cast<int64_t>(answer.size()));
        for (DocFontChoice choice : answer)
            choiceFields(w, &choice);
    }
    return utilCacheFileWrite(file, w.bytes);
}

const DocFontAnswer* DocFontAnswers::find(const std::string& question)
{
    auto found = m_answers.find(question);
    if (found == m_answers.end())
        return nullptr;
    // A lookup counts as use, which spares the answer in the first pass of keep. The pointer
    // returned holds only until that answer is erased or read replaces the map.
    m_used.insert(question);
    return &found->second;
}

void DocFontAnswers::keep(const std::string& question, const DocFontAnswer& answer)
{
    m_answers[question] = answer;
    m_used.insert(question);
    // Drops answers not used in this run, in key order and only as many as needed: a full set plus
    // one new question loses just the first unused key.
    for (auto at = m_answers.begin();
         m_answers.size() > DOC_FONT_ANSWERS_MOST_KEPT && at != m_answers.end();)
        at = m_used.count(at->first) ? std::next(at) : m_answers.erase(at);
    // More answers used in one run than are kept: the latest stay.
    if (m_answers.size() > DOC_FONT_ANSWERS_MOST_KEPT)
    {
        // All that remain are used, so this pass goes by key order too and spares only the
        // question being kept.
        for (auto at = m_answers.begin(); m_answers.size() > DOC_FONT_ANSWERS_MOST_KEPT;)
            at = at->first == question ? std::next(at) : m_answers.erase(at);
    }
}

namespace
{
// The run's answers, read from the file at the first question, with the
// batches open and whether answers wait to be written.
struct RunAnswers
{
    std::mutex lock;
    DocFontAnswers* answers = nullptr;
    const std::string file = utilCacheFilePath("rtfmill-fontconfig-answers");
    int batches = 0;
    bool unwritten = false;
};

RunAnswers& runAnswers()
{
    // Never deleted, so a batch that ends during program exit still finds it.
    static RunAnswers* run = new RunAnswers;
    return *run;
}

// With the lock held.
DocFontAnswers* answersOf(RunAnswers& run)
{
    if (!run.answers)
    {
        run.answers = new DocFontAnswers;
        // A failed read needs no handling: the set is then empty and each question is asked
        // afresh.
        if (!run.file.empty())
            run.answers->read(run.file, docFontconfigEnvironment());
    }
    return run.answers;
}

// With the lock held.
void writeAnswers(RunAnswers& run)
{
    // Cleared whether or not the write succeeds, so the next attempt waits for another new answer.
    run.unwritten = false;
    // Without fontconfig there is nothing to keep the answers for.
    if (!run.file.empty() && docFontconfig())
        run.answers->write(run.file, docFontconfigEnvironment(), docFontconfigSources());
}
} // namespace

DocFontAnswer docFontconfigAnswer(const std::string& question,
                                  const std::function<void(DocFontAnswer*)>& ask)
{
    RunAnswers& run = runAnswers();
    std::lock_guard<std::mutex> held(run.lock);
    DocFontAnswers* answers = answersOf(run);
    if (const DocFontAnswer* kept = answers->find(question))
        return *kept;
    DocFontAnswer answer;
    // Runs with the lock held: ask must not call docFontconfigAnswer or docFontconfigKnows, nor
    // open a batch, as the mutex is not recursive.
    ask(&answer);
    answers->keep(question, answer);
    run.unwritten = true;
    if (run.batches == 0)
        writeAnswers(run);
    return answer;
}

bool docFontconfigKnows(const std::string& question)
{
    RunAnswers& run = runAnswers();
    std::lock_guard<std::mutex> held(run.lock);
    // Goes through find, so merely asking also marks the answer as used.
    return answersOf(run)->find(question) != nullptr;
}

DocFontAnswersBatch::DocFontAnswersBatch()
{
    RunAnswers& run = runAnswers();
    std::lock_guard<std::mutex> held(run.lock);
    run.batches++;
}

DocFontAnswersBatch::~DocFontAnswersBatch()
{
    RunAnswers& run = runAnswers();
    std::lock_guard<std::mutex> held(run.lock);
    // With two batches open, the first to end takes the count from 2 to 1 and writes nothing; the
    // second writes once for both.
    if (--run.batches == 0 && run.unwritten)
        writeAnswers(run);
}
