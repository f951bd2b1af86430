// What fontconfig answered to the questions layout asks it (which Chinese
// fonts there are, which files hold a face), kept between runs in the user's
// cache folder while fontconfig's environment, configuration and font
// folders stay as they were: a run that finds its answers there neither
// loads nor starts fontconfig.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

// The answers kept between runs: a document that names thousands of fonts
// must not make every later run read them all.
constexpr size_t DOC_FONT_ANSWERS_MOST_KEPT = 1024;

struct DocFontChoice
{
    std::string file;
    int index; // of the font in a collection
    int flags; // the asker's
};
using DocFontAnswer = std::vector<DocFontChoice>;

class DocFontAnswers
{
public:
    // The answers kept in the file when this program wrote it for this
    // environment and none of the files it names changed since; false (and
    // no answers) otherwise.
    bool read(const std::string& file, const std::string& environment);
    // Keeps the answers with the stamps of the sources; 0 or -1.
    int write(const std::string& file, const std::string& environment,
              const std::vector<std::string>& sources) const;
    // The answer kept for the question, or NULL; an answer found is one
    // this run uses.
    const DocFontAnswer* find(const std::string& question);
    // Keeps the answer. When more than DOC_FONT_ANSWERS_MOST_KEPT are kept,
    // those this run did not use go first.
    void keep(const std::string& question, const DocFontAnswer& answer);
    size_t size() const { return m_answers.size(); }

private:
    std::map<std::string, DocFontAnswer> m_answers;
    std::set<std::string> m_used;
};

// The answer to the question: the kept one, else what `ask` finds through
// fontconfig (which is then kept).
DocFontAnswer docFontconfigAnswer(const std::string& question,
                                  const std::function<void(DocFontAnswer*)>& ask);
// Whether the answer to the question is kept (asking for it costs no query).
bool docFontconfigKnows(const std::string& question);

// While one exists, new answers are kept in memory only; the last one to go
// writes them to the file once.
class DocFontAnswersBatch
{
public:
    DocFontAnswersBatch();
    ~DocFontAnswersBatch();
    DocFontAnswersBatch(const DocFontAnswersBatch&) = delete;
    DocFontAnswersBatch& operator=(const DocFontAnswersBatch&) = delete;
};
