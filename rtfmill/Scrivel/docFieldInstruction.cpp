// Field instructions: splitting them into words, quoted texts and switches,
// and reading the instructions of symbol and included-picture fields.
#include "Scrivel/docFieldCalculate.h"

#include "Scrivel/docCodepage.h"
#include "appUtil/appLog.h"
#include "appUtil/psSymbolFonts.h"

#include <cerrno>
#include <cstdlib>
#include <strings.h>

// Cuts a field instruction into offset and size pairs over the original string, and reads symbol
// and included-picture instructions from the pieces. docFieldPieces is the common gate: it checks
// the kind, splits, copies the pieces and compares the first word without regard to case.
// docSymbolFieldParameters then sorts the pieces into character, font and size, which
// docSymbolFieldString turns into UTF-8, while docIncludePictureFieldFile takes just the second
// piece. The splitter signals failure with 0 pieces, which the gate turns into -1.
int docFieldInstructionComponents(FieldComponent* fic, int maxComponent,
                                  const std::string& instruction)
{
    const char* bytes = instruction.data();
    int size = static_cast<int>(instruction.size());
    int n = 0;
    int i = 0;
    for (;;)
    {
        while (i < size && (bytes[i] == ' ' || bytes[i] == '\t'))
            i++;
        if (i >= size)
            return n;
        if (bytes[i] == '"' && i + 1 < size && bytes[i + 1] == '"')
        {
            // An empty quoted text is no piece.
            i += 2;
            continue;
        }
        // The limit is tested once another piece is known to follow, so exactly maxComponent
        // pieces still pass, even with blanks after them.
        if (n >= maxComponent)
        {
            APP_LOG(n, maxComponent);
            return 0;
        }
        // A switch ends after two bytes even when no blank follows: \s12 gives \s and 12. A
        // backslash before a blank or at the very end becomes a word.
        if (bytes[i] == '\\' && i + 1 < size && bytes[i + 1] != ' ' && bytes[i + 1] != '\t')
        {
            fic[n++] = {i, 2};
            i += 2;
            continue;
        }
        if (bytes[i] == '"')
        {
            // Backslashes do not escape inside quotes: the next quote closes the text.
            int close = i + 1;
            while (close < size && bytes[close] != '"')
                close++;
            if (close >= size)
            {
                APP_LOG(instruction.c_str());
                return 0;
            }
            fic[n++] = {i + 1, close - i - 1};
            i = close + 1;
            continue;
        }
        int end = i;
        while (end < size && bytes[end] != ' ' && bytes[end] != '\t')
            end++;
        fic[n++] = {i, end - i};
        i = end;
    }
}

// The pieces of an instruction whose first word is the kind's; -1 when the
// instruction has fewer than two pieces or another first word.
static int docFieldPieces(std::vector<std::string>* pieces, const DocField* df, int kind,
                          const char* word)
{
    if (df->dfKind != kind)
        return -1;
    FieldComponent fic[FIELD_MAX_COMPONENTS];
    int n = docFieldInstructionComponents(fic, FIELD_MAX_COMPONENTS, df->dfInstruction);
    // This also catches the 0 of a failed split, so the first piece exists below.
    if (n < 2)
    {
        APP_LOG(n);
        return -1;
    }
    for (int i = 0; i < n; i++)
        pieces->push_back(df->dfInstruction.substr(fic[i].ficOffset, fic[i].ficSize));
    if (strcasecmp((*pieces)[0].c_str(), word))
    {
        APP_LOG(df->dfInstruction.c_str());
        return -1;
    }
    return 0;
}

static int isSwitch(const std::string& piece)
{
    return piece.size() == 2 && piece[0] == '\\';
}

int docSymbolFieldParameters(SymbolFieldParameters* sfp, const DocField* df)
{
    std::vector<std::string> pieces;
    if (docFieldPieces(&pieces, df, DOCfkSYMBOL, "SYMBOL"))
        return -1;
    *sfp = SymbolFieldParameters();
    // SYMBOL 183 \f "Symbol" \s 10 gives 183, Symbol and 10. A later loose word replaces an
    // earlier character. An unknown switch, or \f or \s as the last piece, ends the reading but
    // keeps what was found before it.
    for (size_t i = 1; i < pieces.size(); i++)
    {
        const std::string& p = pieces[i];
        if (!isSwitch(p))
            sfp->sfpCharacter = p;
        else if ((p == "\\f" || p == "\\F") && i + 1 < pieces.size())
            sfp->sfpFontName = pieces[++i];
        else if ((p == "\\s" || p == "\\S") && i + 1 < pieces.size())
            sfp->sfpSize = pieces[++i];
        else if (p != "\\h" && p != "\\H")
        {
            APP_LOG(p.c_str());
            break;
        }
    }
    if (sfp->sfpCharacter.empty())
    {
        APP_LOG(sfp->sfpCharacter.size());
        return -1;
    }
    return 0;
}

int docSymbolFieldString(std::string& out, const DocBuffer* bd, const DocField* df)
{
    SymbolFieldParameters sfp;
    if (docSymbolFieldParameters(&sfp, df))
        return 0;
    errno = 0;
    char* end = nullptr;
    // Base 0 accepts C notation: 183, 0xB7 and 0267 are the same code. Text left after the digits
    // makes *end nonzero and is refused, as are 0 and 256.
    long symb = strtol(sfp.sfpCharacter.c_str(), &end, 0);
    if (errno || *end || symb < 1 || symb > 255)
    {
        APP_LOG(sfp.sfpCharacter.c_str());
        return 0;
    }
    // A code of the Symbol font or the dingbats is the sign it stands for, as
    // the reader keeps their text; a byte of another named (symbol) font
    // keeps its value; otherwise it is a character of the document.
    int symbolEncoding = psSymbolFontEncoding(sfp.sfpFontName.c_str());
    if (symbolEncoding >= 0)
    {
        out.clear();
        docAppendUtf8(out, psSymbolFontCharacter(symbolEncoding, static_cast<unsigned>(symb)));
        return 1;
    }
    char byte = static_cast<char>(symb);
    int codepage = sfp.sfpFontName.empty() ? bd->bdProperties.dpAnsiCodepage : 1252;
    out.clear();
    // The replacement character counts as a failed decoding too, so a byte without a character in
    // the code page is read as 1252 instead.
    if (docDecodeToUtf8(out, &byte, 1, codepage) || out == "\xEF\xBF\xBD")
    {
        out.clear();
        docDecodeToUtf8(out, &byte, 1, 1252);
    }
    return 1;
}

int docIncludePictureFieldFile(std::string* fileName, const DocField* df)
{
    std::vector<std::string> pieces;
    if (docFieldPieces(&pieces, df, DOCfkINCLUDEPICTURE, "INCLUDEPICTURE"))
        return -1;
    for (size_t i = 2; i < pieces.size(); i++)
        APP_LOG(pieces[i].c_str());
    *fileName = pieces[1];
    return 0;
}
