// What fontconfig answered to the questions layout asks it (which Chinese
// fonts there are, which files hold a face), kept between runs in the user's
// cache folder while fontconfig's environment, configuration and font
// folders stay as they were: a run that finds its answers there neither
// loads nor starts fontconfig.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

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
    const DocFontAnswer* find(const std::string& question) const;
    void keep(const std::string& question, const DocFontAnswer& answer);

private:
    std::map<std::string, DocFontAnswer> m_answers;
};

// The answer to the question: the kept one, else what `ask` finds through
// fontconfig (which is then kept).
DocFontAnswer docFontconfigAnswer(const std::string& question,
                                  const std::function<void(DocFontAnswer*)>& ask);
