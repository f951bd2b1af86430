#include "docLayout/docLayoutFontAnswers.h"

#include "docLayout/docLayoutFontconfig.h"

#include "appUtil/utilCacheFile.h"

#include <mutex>

namespace
{
// Changes whenever what is kept changes.
const char answersMagic[] = "Rtfmill fontconfig answers 1";

template <typename Io> void choiceFields(Io& io, DocFontChoice* choice)
{
    io.string(&choice->file);
    io.value(choice->index);
    io.value(choice->flags);
}
} // namespace

bool DocFontAnswers::read(const std::string& file, const std::string& environment)
{
    m_answers.clear();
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
    for (int64_t n = r.count64(), i = 0; i < n; i++)
    {
        UtilFileStamp source{"", -1, -1};
        r.stamp(&source);
        if (r.failed || !utilSameStamp(source, utilFileStamp(source.path)))
            return false;
    }
    std::map<std::string, DocFontAnswer> answers;
    for (int64_t n = r.count64(), i = 0; !r.failed && i < n; i++)
    {
        std::string question;
        r.string(&question);
        DocFontAnswer& answer = answers[question];
        answer.resize(static_cast<size_t>(std::max<int64_t>(r.count64(), 0)));
        for (DocFontChoice& choice : answer)
            choiceFields(r, &choice);
    }
    if (r.failed || !r.atEnd())
        return false;
    m_answers = std::move(answers);
    return true;
}

int DocFontAnswers::write(const std::string& file, const std::string& environment,
                          const std::vector<std::string>& sources) const
{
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

const DocFontAnswer* DocFontAnswers::find(const std::string& question) const
{
    auto found = m_answers.find(question);
    return found != m_answers.end() ? &found->second : nullptr;
}

void DocFontAnswers::keep(const std::string& question, const DocFontAnswer& answer)
{
    m_answers[question] = answer;
}

DocFontAnswer docFontconfigAnswer(const std::string& question,
                                  const std::function<void(DocFontAnswer*)>& ask)
{
    static std::mutex lock;
    static DocFontAnswers* answers;
    static const std::string file = utilCacheFilePath("rtfmill-fontconfig-answers");
    std::lock_guard<std::mutex> held(lock);
    if (!answers)
    {
        answers = new DocFontAnswers;
        if (!file.empty())
            answers->read(file, docFontconfigEnvironment());
    }
    if (const DocFontAnswer* kept = answers->find(question))
        return *kept;
    DocFontAnswer answer;
    ask(&answer);
    answers->keep(question, answer);
    // Without fontconfig there is nothing to keep the answers for.
    if (!file.empty() && docFontconfig())
        answers->write(file, docFontconfigEnvironment(), docFontconfigSources());
    return answer;
}
