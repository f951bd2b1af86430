// Class rules of a pasted page put into its elements' style attributes.
#include "folivo/engine/page/ClassStyles.h"

#include <cwctype>

#include "platform/html/HtmlDocument.h"
#include "platform/text/TextParts.h"

namespace editor
{

namespace
{

// The sheet without comments and without the "<!--" and "-->" that old
// pages put around it.
std::wstring WithoutComments(const std::wstring& css)
{
    std::wstring out;
    out.reserve(css.size());
    for (size_t i = 0; i < css.size();)
    {
        if (css.compare(i, 2, L"/*") == 0)
        {
            const size_t end = css.find(L"*/", i + 2);
            i = end == std::wstring::npos ? css.size() : end + 2;
            out += L' ';
        }
        else if (css.compare(i, 4, L"<!--") == 0)
            i += 4;
        else if (css.compare(i, 3, L"-->") == 0)
            i += 3;
        else
            out += css[i++];
    }
    return out;
}

bool IsNameChar(wchar_t c)
{
    return std::iswalnum(c) || c == L'-' || c == L'_';
}

// "SPAN.t5" or ".t5" into its tag and class; false for any other selector.
bool SplitClassSelector(const std::wstring& selector, std::wstring* tag, std::wstring* className)
{
    // The first dot divides the two parts, and the loops below refuse whatever is not part of a
    // name: "P.a.b" fails on its second dot, "P.a B" on its blank. With ".t5" the dot is at 0 and
    // the tag stays empty. Both outputs are written only once the whole selector has passed.
    const size_t dot = selector.find(L'.');
    if (dot == std::wstring::npos || dot + 1 >= selector.size())
        return false;
    for (size_t i = 0; i < dot; ++i)
        if (!std::iswalnum(selector[i]))
            return false;
    for (size_t i = dot + 1; i < selector.size(); ++i)
        if (!IsNameChar(selector[i]))
            return false;
    *tag = selector.substr(0, dot);
    // InlineClassStyles compares this tag with TagName() by plain equality, so a sheet's "span"
    // has to become "SPAN" here.
    for (wchar_t& c : *tag)
        c = static_cast<wchar_t>(std::towupper(c));
    *className = selector.substr(dot + 1);
    return true;
}

// The declarations of a block, one blank after each ";" and no line ends.
std::wstring NormalDeclarations(const std::wstring& block)
{
    std::wstring out;
    for (const std::wstring& part : plat::Split(block, L";"))
    {
        const std::wstring declaration = plat::Trim(part);
        // Pieces without a colon are dropped along with empty ones: "color: red;;x;top: 0" gives
        // "color: red; top: 0;".
        if (declaration.empty() || declaration.find(L':') == std::wstring::npos)
            continue;
        if (!out.empty())
            out += L' ';
        for (wchar_t c : declaration)
            out += (c == L'\r' || c == L'\n' || c == L'\t') ? L' ' : c;
        out += L';';
    }
    return out;
}

std::vector<std::wstring> ClassesOf(const std::wstring& value)
{
    std::vector<std::wstring> classes;
    std::wstring name;
    // The loop runs one step past the end, so that the last name is pushed by the same branch as
    // the others. A run of blanks adds nothing, as the name is then empty.
    for (size_t i = 0; i <= value.size(); ++i)
    {
        if (i == value.size() || std::iswspace(value[i]))
        {
            if (!name.empty())
                classes.push_back(name);
            name.clear();
        }
        else
            name += value[i];
    }
    return classes;
}

} // namespace

std::vector<ClassRule> ParseClassRules(const std::wstring& text)
{
    const std::wstring css = WithoutComments(text);
    std::vector<ClassRule> rules;
    size_t at = 0;
    while (at < css.size())
    {
        const size_t open = css.find(L'{', at);
        if (open == std::wstring::npos)
            break;
        // The block ends at its own closing brace; an at-rule's block holds
        // blocks of its own, which are left out with it.
        size_t close = open + 1;
        // For "@media print { .a { top: 0 } }" the depth goes 1, 2, 1, 0, so close lands on the
        // outer brace.
        for (int depth = 1; close < css.size(); ++close)
        {
            depth += css[close] == L'{' ? 1 : css[close] == L'}' ? -1 : 0;
            if (depth == 0)
                break;
        }
        if (close >= css.size())
            break; // a block left open is no rule
        const std::wstring selectors = plat::Trim(css.substr(at, open - at));
        const std::wstring block = css.substr(open + 1, close - open - 1);
        // Moved on before the tests below, whose continue would otherwise find the same block
        // again for ever.
        at = close + 1;
        if (selectors.empty() || selectors[0] == L'@' || block.find(L'{') != std::wstring::npos)
            continue;
        const std::wstring declarations = NormalDeclarations(block);
        // Each rule kept has declarations; InlineClassStyles relies on this when it takes an empty
        // style to mean that no rule matched.
        if (declarations.empty())
            continue;
        // A selector list gives one rule for each class selector in it, all with the same
        // declarations: ".a, P.b, H1" gives two rules, and H1 is passed over.
        for (const std::wstring& part : plat::Split(selectors, L","))
        {
            ClassRule rule;
            if (SplitClassSelector(plat::Trim(part), &rule.tag, &rule.className))
            {
                rule.declarations = declarations;
                rules.push_back(std::move(rule));
            }
        }
    }
    return rules;
}

void InlineClassStyles(plat::html::Document& doc)
{
    // The rules of all STYLE elements are gathered first, so a sheet late in the page also reaches
    // the elements before it.
    std::vector<ClassRule> rules;
    for (plat::html::Element style : doc.ByTagName(L"STYLE"))
    {
        std::vector<ClassRule> more = ParseClassRules(style.InnerHtml());
        rules.insert(rules.end(), more.begin(), more.end());
    }
    if (rules.empty())
        return;
    for (plat::html::Element element : doc.All())
    {
        if (!element.HasAttribute(L"class"))
            continue;
        const std::wstring tag = element.TagName();
        const std::vector<std::wstring> classes = ClassesOf(element.GetAttribute(L"class"));
        std::vector<std::wstring> kept;
        std::wstring style;
        for (const std::wstring& name : classes)
        {
            bool resolved = false;
            // The search goes on after a match, since several rules may name one class.
            // Declarations are joined in the order of the element's class names and, within one
            // name, in the order of the sheets.
            for (const ClassRule& rule : rules)
            {
                // Class names match as written (the page's own case);
                // tag names in any case.
                if (rule.className != name || (!rule.tag.empty() && rule.tag != tag))
                    continue;
                resolved = true;
                style += (style.empty() ? L"" : L" ") + rule.declarations;
            }
            if (!resolved)
                kept.push_back(name);
        }
        // No class was resolved, so the element keeps its attributes untouched.
        if (style.empty())
            continue;
        // In CSS the later of two equal declarations wins, so the element's own must come last:
        // "color: red; color: blue" shows blue.
        const std::wstring own = plat::Trim(element.StyleCssText());
        if (!own.empty())
            style += L" " + own;
        element.SetStyleCssText(style);
        std::wstring keptText;
        for (const std::wstring& name : kept)
            keptText += (keptText.empty() ? L"" : L" ") + name;
        if (keptText.empty())
            element.RemoveAttribute(L"class");
        else
            element.SetAttribute(L"class", keptText);
    }
}

} // namespace editor
