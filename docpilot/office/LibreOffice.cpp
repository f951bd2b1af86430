/*
 * Runs LibreOffice as a separate process and works its documents over a UNO connection, for
 * import, book building, saving and PDF export. Creating the suite makes a run folder, starts the
 * process and a watchdog thread, then tries the connection until the office answers; opening or
 * creating a document then hands out an object that refers back to the suite's shared state, so a
 * document must be closed before its suite goes. Office calls for the caller run inside one
 * wrapper that turns UNO exceptions into OfficeError and names a timeout when the watchdog has
 * killed the office. A new book is built with its layout locked, and PDF export and dispatched
 * commands unlock it first. At the end the office is asked to terminate, is killed if it stays,
 * and the watchdog is joined before the process object is released.
 */
#include "docpilot/office/LibreOffice.h"

#include "docpilot/office/SofficeProcess.h"
#include "docpilot/office/StandIns.h"
#include "platform/codepage/CodePage.h"
#include "platform/fs/AppDir.h"
#include "platform/fs/RegularFile.h"
#include "platform/fs/WriteAll.h"

#include <com/sun/star/awt/FontWeight.hpp>
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/bridge/UnoUrlResolver.hpp>
#include <com/sun/star/bridge/XUnoUrlResolver.hpp>
#include <com/sun/star/connection/NoConnectException.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XIndexReplace.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/document/MacroExecMode.hpp>
#include <com/sun/star/document/UpdateDocMode.hpp>
#include <com/sun/star/document/XDocumentInsertable.hpp>
#include <com/sun/star/document/XTypeDetection.hpp>
#include <com/sun/star/drawing/XDrawPageSupplier.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/frame/DispatchHelper.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XDispatchHelper.hpp>
#include <com/sun/star/frame/XDispatchProvider.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/frame/XLoadable.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/graphic/GraphicProvider.hpp>
#include <com/sun/star/graphic/XGraphic.hpp>
#include <com/sun/star/graphic/XGraphicProvider.hpp>
#include <com/sun/star/lang/Locale.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/lang/XMultiComponentFactory.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/style/BreakType.hpp>
#include <com/sun/star/style/NumberingType.hpp>
#include <com/sun/star/style/ParagraphAdjust.hpp>
#include <com/sun/star/style/XStyleFamiliesSupplier.hpp>
#include <com/sun/star/table/BorderLine2.hpp>
#include <com/sun/star/table/BorderLineStyle.hpp>
#include <com/sun/star/text/ControlCharacter.hpp>
#include <com/sun/star/text/XTextGraphicObjectsSupplier.hpp>
#include <com/sun/star/text/PageNumberType.hpp>
#include <com/sun/star/text/XDocumentIndex.hpp>
#include <com/sun/star/text/XDocumentIndexesSupplier.hpp>
#include <com/sun/star/text/XParagraphCursor.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextContent.hpp>
#include <com/sun/star/text/XTextCursor.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/text/XTextEmbeddedObjectsSupplier.hpp>
#include <com/sun/star/text/XTextFieldsSupplier.hpp>
#include <com/sun/star/text/XTextFramesSupplier.hpp>
#include <com/sun/star/text/XTextRange.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <com/sun/star/util/XRefreshable.hpp>
#include <com/sun/star/util/XReplaceable.hpp>
#include <com/sun/star/util/XSearchable.hpp>
#include <cppuhelper/bootstrap.hxx>
#include <osl/file.hxx>
#include <rtl/ustring.hxx>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#ifndef FOLIVO_LO_PROGRAM_DIR
// Used when the build does not define it. The fundamentalrc in this folder tells the UNO runtime
// where its types and services are, so the folder has to belong to an installed LibreOffice.
#define FOLIVO_LO_PROGRAM_DIR "/usr/lib/libreoffice/program"
#endif

namespace office
{

namespace fs = std::filesystem;
using namespace css;
using uno::Any;
using uno::Reference;
using uno::Sequence;
using uno::UNO_QUERY;
using uno::UNO_QUERY_THROW;
using rtl::OString;
using rtl::OUString;

namespace
{

// The length is passed along, so a NUL inside the text does not cut it short. It is narrowed to 32
// bits, which is the size limit of an OUString.
OUString ToOu(const std::string& utf8)
{
    return OUString(utf8.data(), static_cast<sal_Int32>(utf8.size()), RTL_TEXTENCODING_UTF8);
}

// Goes through UTF-8 because wchar_t and the UTF-16 units of an OUString differ in size on Linux:
// one wide character above U+FFFF becomes two units.
OUString ToOu(const std::wstring& text)
{
    return ToOu(plat::WideToUtf8(text));
}

std::string ToUtf8(const OUString& text)
{
    OString bytes = OUStringToOString(text, RTL_TEXTENCODING_UTF8);
    return std::string(bytes.getStr(), bytes.getLength());
}

// The path is made absolute and normalised first, because a file URL has no notion of this
// process's working folder. The conversion also escapes characters that a URL cannot hold, such as
// spaces and Chinese names.
OUString FileUrl(const fs::path& file)
{
    OUString url;
    fs::path absolute = fs::absolute(file).lexically_normal();
    if (osl::FileBase::getFileURLFromSystemPath(ToOu(absolute.string()), url) !=
        osl::FileBase::E_None)
        throw OfficeError("无效的文件路径：" + file.string());
    return url;
}

// The name is read as ASCII, so it must be a plain literal; text that comes from outside belongs
// in the value.
beans::PropertyValue Prop(const char* name, const Any& value)
{
    beans::PropertyValue p;
    p.Name = OUString::createFromAscii(name);
    p.Value = value;
    return p;
}

// A null object, or one without properties, throws a UNO exception here rather than being ignored.
// Callers therefore run inside Impl::Call, which gives the failure a message.
void SetProp(const Reference<uno::XInterface>& object, const char* name, const Any& value)
{
    Reference<beans::XPropertySet> props(object, UNO_QUERY_THROW);
    props->setPropertyValue(OUString::createFromAscii(name), value);
}

Sequence<beans::PropertyValue> Props(std::initializer_list<beans::PropertyValue> list)
{
    return Sequence<beans::PropertyValue>(list.begin(), static_cast<sal_Int32>(list.size()));
}

// A cursor as the range that insert calls take.
Reference<text::XTextRange> At(const Reference<text::XTextCursor>& cursor)
{
    return Reference<text::XTextRange>(cursor.get());
}

// Callers unpack the result with >>=, which leaves its target untouched when the type does not
// fit, so the target's starting value acts as the default.
Any GetProp(const Reference<uno::XInterface>& object, const char* name)
{
    Reference<beans::XPropertySet> props(object, UNO_QUERY_THROW);
    return props->getPropertyValue(OUString::createFromAscii(name));
}

} // namespace

// What the suite shares with its documents and with the watchdog thread. The thread touches the
// process, the lock, the two flags and the time limit; the UNO references belong to the calling
// thread alone.
struct LibreOfficeSuite::Impl
{
    std::unique_ptr<SofficeProcess> process;
    // Null until the connection stands. The suite's destructor reads that as there being no office
    // to ask to terminate.
    Reference<frame::XDesktop2> desktop;
    Reference<uno::XComponentContext> context;
    fs::path runFolder; // the private run's own folder
    // Seconds for the whole life of the suite, counted from the start of the process, not for a
    // single call or document.
    int jobTimeout = 600;

    std::thread watchdog;
    std::mutex mutex;
    std::condition_variable wake;
    // Guarded by the mutex. It is the condition the watchdog waits on, so neither a spurious
    // wake-up nor a notification sent before the wait began can mislead it.
    bool finished = false;
    // Atomic because the calling thread reads it without the lock, while the watchdog sets it.
    std::atomic<bool> timedOut{false};

    // Turns whatever a UNO call threw into an OfficeError with a message.
    template <class F>
    auto Call(const char* what, F f) -> decltype(f())
    {
        try
        {
            return f();
        }
        catch (const OfficeError&)
        {
            // Passed on unchanged: it already carries a message for the user, and wrapping it
            // would put a second prefix in front. This is also what lets one Call run inside
            // another, as NewDocument does through HoldLayout.
            throw;
        }
        catch (const uno::Exception& e)
        {
            // UNO exceptions do not derive from std::exception, so they need a handler of their
            // own; the one below would miss them.
            throw OfficeError(Describe(what, ToUtf8(e.Message)));
        }
        catch (const std::exception& e)
        {
            throw OfficeError(Describe(what, e.what()));
        }
    }

    // With the detail "x", the text "保存文本失败" becomes "保存文本失败：x", and with no detail it stays bare.
    // After a timeout the detail is dropped, because the error of a connection cut by the kill
    // would hide the real cause.
    std::string Describe(const char* what, const std::string& detail) const
    {
        if (timedOut)
            return std::string(what) + "：LibreOffice在" + std::to_string(jobTimeout) +
                   "秒内没有完成，已被结束";
        std::string text = what;
        if (!detail.empty())
            text += "：" + detail;
        return text;
    }

    // One thread makes one wait for the whole run. wait_for answers the value of the predicate, so
    // false means that the time ran out before StopWatchdog was called.
    void StartWatchdog()
    {
        watchdog = std::thread([this] {
            std::unique_lock lock(mutex);
            if (!wake.wait_for(lock, std::chrono::seconds(jobTimeout), [this] { return finished; }))
            {
                // Set before the kill: the calling thread's pending UNO call fails once the
                // process dies, and Describe must find the flag already up to report a timeout.
                timedOut = true;
                process->Kill();
            }
        });
    }

    // Has to run before the process object is released, since the thread may still be calling Kill
    // on it. It waits for such a kill to finish, because the thread holds the mutex while it
    // kills.
    void StopWatchdog()
    {
        {
            // The lock is let go before the join. The thread needs the mutex to return from its
            // wait, so joining while holding it would block both for good.
            std::lock_guard lock(mutex);
            finished = true;
        }
        wake.notify_all();
        if (watchdog.joinable())
            watchdog.join();
    }
};

namespace
{

// One open text document. The three document references are views of the same remote object and
// are set and cleared together; Live() guards the methods that would otherwise use them after
// Close.
class LoDocument : public Document
{
public:
    LoDocument(LibreOfficeSuite::Impl& suite, Reference<lang::XComponent> component)
        : m_suite(suite), m_component(std::move(component))
    {
        // A plain query answers null instead of throwing, so a document of another kind gets the
        // message below. When this constructor throws, the destructor does not run and the
        // component stays open, which is why Open checks the kind beforehand.
        m_textDoc.set(m_component, UNO_QUERY);
        if (!m_textDoc.is())
            throw OfficeError("不是文本文档");
        m_text = m_textDoc->getText();
    }

    // After a kill by the watchdog, closing fails, and an exception leaving a destructor would end
    // the program. When Close was already called this does nothing.
    ~LoDocument() override
    {
        try
        {
            Close();
        }
        catch (...)
        {
        }
    }

    void ExportHtml(const fs::path& file) override
    {
        // Before it writes a document, the office counts all its words for
        // the document's statistics, which the page never shows; on a long
        // Chinese document that takes most of the export. It skips the count
        // when told to leave pictures out, and the page comes out the same
        // when there is nothing that would be drawn as a picture and no field
        // that shows a count.
        const char* what = "导出HTML失败";
        const beans::PropertyValue html = Prop("FilterName", Any(OUString("HTML (StarWriter)")));
        // The check leans towards yes: a wrong yes only costs the time of the word count, while a
        // wrong no would lose pictures from the page.
        if (m_suite.Call(what, [&] { return DrawsPicturesOrCounts(); }))
            Store(file, {html}, what);
        else
            Store(file, {html, Prop("FilterOptions", Any(OUString("SkipImages")))}, what);
    }

    void SaveAs(const fs::path& file, SaveFormat format) override
    {
        switch (format)
        {
        case SaveFormat::Word97:
            // Must come before the store, because it changes the pictures that the store then
            // writes. The HTML and text formats do not go through it.
            EmbedLinkedPictures();
            Store(file, {Prop("FilterName", Any(OUString("MS Word 97")))}, "保存Word文档失败");
            break;
        case SaveFormat::Html:
            ExportHtml(file);
            break;
        case SaveFormat::Text:
            // The options ask for the text in code page 936 with CRLF line ends; the fields left
            // empty after them are not set.
            Store(file,
                  {Prop("FilterName", Any(OUString("Text (encoded)"))),
                   Prop("FilterOptions", Any(OUString("MS_936,CRLF,,")))},
                  "保存文本失败");
            break;
        }
    }

    void ExportPdf(const fs::path& file) override
    {
        // The pages are drawn from the laid-out book.
        ReleaseLayout();
        // The PDF options travel as a property list packed into a single value, apart from the
        // filter name. ExportBookmarks turns the book's headings into the PDF's outline.
        Sequence<beans::PropertyValue> filterData = Props({Prop("ExportBookmarks", Any(true))});
        Store(file,
              {Prop("FilterName", Any(OUString("writer_pdf_Export"))),
               Prop("FilterData", Any(filterData))},
              "导出PDF失败");
    }

    // Walks the top level of the body text in document order. A table comes up there as one
    // element that is not a paragraph, so headings inside table cells are not listed.
    std::vector<Heading> Headings() override
    {
        return m_suite.Call("读取标题失败", [&] {
            std::vector<Heading> headings;
            Reference<container::XEnumerationAccess> access(m_text, UNO_QUERY_THROW);
            Reference<container::XEnumeration> paragraphs = access->createEnumeration();
            while (paragraphs->hasMoreElements())
            {
                Reference<lang::XServiceInfo> info(paragraphs->nextElement(), UNO_QUERY);
                if (!info.is() || !info->supportsService("com.sun.star.text.Paragraph"))
                    continue;
                // Level 0 is body text and headings start at 1. The variable starts at 0, so a
                // paragraph whose level cannot be read is passed over as body text.
                sal_Int16 level = 0;
                GetProp(info, "OutlineLevel") >>= level;
                if (level <= 0)
                    continue;
                Reference<text::XTextRange> range(info, UNO_QUERY_THROW);
                headings.push_back({level, plat::Utf8ToWide(ToUtf8(range->getString()))});
            }
            return headings;
        });
    }

    // Margins come in points and are changed on the page style in force at the start of the text,
    // so they hold for every page that uses that style, not for one page.
    void SetPageMargins(const Margins& m) override
    {
        m_suite.Call("设置页边距失败", [&] {
            auto page = PageStyle();
            SetProp(page, "LeftMargin", Any(PointsToMm100(m.left)));
            SetProp(page, "RightMargin", Any(PointsToMm100(m.right)));
            SetProp(page, "TopMargin", Any(PointsToMm100(m.top)));
            SetProp(page, "BottomMargin", Any(PointsToMm100(m.bottom)));
        });
    }

    // The level picks the paragraph style by its programmatic name, so 2 gives "Heading 2"
    // whatever language the office shows. The outline level of that style is what the table of
    // contents later collects.
    void AppendHeading(int level, const std::wstring& title) override
    {
        m_suite.Call("写入标题失败", [&] {
            Reference<text::XTextCursor> cursor = NewParagraphAtEnd();
            SetProp(cursor, "ParaStyleName", Any(OUString("Heading ") + OUString::number(level)));
            m_text->insertString(At(cursor), ToOu(title), false);
            m_text->insertControlCharacter(At(cursor), text::ControlCharacter::PARAGRAPH_BREAK, false);
            // The cursor now stands in the paragraph after the heading. Without this it could keep
            // the heading's style, and the chapter text put there would turn up in the contents.
            // NewParagraphAtEnd reuses this paragraph if it is still empty.
            SetProp(cursor, "ParaStyleName", Any(OUString("Text body")));
        });
    }

    void InsertFile(const fs::path& file) override
    {
        std::error_code ec;
        std::string page;
        if (!fs::is_regular_file(file, ec) || !plat::ReadRegularFile(file, plat::kNoSizeLimit, page))
            throw OfficeError("找不到章节文件：" + file.string());
        // The characters the HTML import would drop come in as stand-ins,
        // which are then replaced by them.
        std::optional<StandInPage> standIns = WithStandIns(page, {});
        if (standIns)
        {
            const std::set<char32_t> taken = m_suite.Call("插入章节文件失败", [&] { return PrivateUseInDocument(); });
            for (const auto& standIn : standIns->standIns)
                if (taken.count(standIn.first))
                {
                    standIns = WithStandIns(page, taken);
                    break;
                }
        }
        page.clear();
        if (!standIns)
        {
            Insert(file, file);
            return;
        }
        // One fixed name serves each chapter in turn, as the copy is removed after the insert
        // whether that succeeds or fails.
        const fs::path copy = m_suite.runFolder / "chapter.htm";
        if (!plat::WriteFileBytes(copy, standIns->bytes))
            throw OfficeError("无法写入临时文件：" + copy.string());
        try
        {
            // The office reads the bytes of the copy but resolves links against the original, so a
            // picture named "img/1.jpg" is still looked for beside the chapter file and not in the
            // run folder.
            Insert(copy, file);
        }
        catch (...)
        {
            // The form with an error code does not throw, so a copy that cannot be removed does
            // not replace the error on its way out.
            fs::remove(copy, ec);
            throw;
        }
        fs::remove(copy, ec);
        m_suite.Call("插入章节文件失败", [&] { PutBack(standIns->standIns); });
    }

    // "zh-CN" is split at the first dash into language "zh" and country "CN"; a tag without a
    // dash, such as "zh", gets an empty country.
    void SetAsianLanguage(const std::string& language) override
    {
        m_suite.Call("设置语言失败", [&] {
            Reference<text::XTextCursor> all = m_text->createTextCursor();
            all->gotoStart(false);
            // True extends the selection instead of moving the cursor, so the cursor now spans the
            // whole body.
            all->gotoEnd(true);
            const OUString tag = ToOu(language);
            const sal_Int32 dash = tag.indexOf('-');
            const lang::Locale locale(dash < 0 ? tag : tag.copy(0, dash),
                                      dash < 0 ? OUString() : tag.copy(dash + 1), OUString());
            Reference<lang::XMultiServiceFactory> factory(m_component, UNO_QUERY_THROW);
            // The document default reaches text that carries no language of its own, including
            // text added later; the line after it sets the language directly on the body text
            // present now.
            SetProp(factory->createInstance("com.sun.star.text.Defaults"), "CharLocaleAsian",
                    Any(locale));
            SetProp(all, "CharLocaleAsian", Any(locale));
        });
    }

    // While a book is built, the office does no layout (each change would
    // lay out again all that follows it: minutes for a paragraph of a
    // million characters); it lays the book out once, when it is needed.
    // A Word book is saved and closed with the layout still held: let go,
    // the office would first redraw and tidy the laid-out book, seconds on a
    // long one, for nothing.
    void HoldLayout()
    {
        m_suite.Call("无法新建文档", [&] {
            Reference<frame::XModel>(m_component, UNO_QUERY_THROW)->lockControllers();
            // Set only once the lock call has returned. The office counts these locks, and
            // ReleaseLayout must not undo one that was never taken.
            m_layoutHeld = true;
        });
    }

    // Draws the rule as the bottom border of the header's empty paragraph. A width of 0.5 points
    // becomes 18 hundredths of a millimetre: 0.5 * 2540 / 72 is 17.6, rounded.
    void SetHeaderRule(double points) override
    {
        m_suite.Call("设置页眉失败", [&] {
            auto page = PageStyle();
            // The header's text exists only while the header is switched on, so this has to come
            // before HeaderText is read.
            SetProp(page, "HeaderIsOn", Any(true));
            Reference<text::XText> header;
            GetProp(page, "HeaderText") >>= header;
            Reference<text::XTextCursor> cursor = header->createTextCursor();
            SetProp(cursor, "ParaAdjust", Any(style::ParagraphAdjust_RIGHT));
            table::BorderLine2 line;
            line.LineStyle = table::BorderLineStyle::SOLID;
            // The border structure has an older width field and a newer one; both get the same
            // value, so that a reader of either finds the same line.
            line.OuterLineWidth = static_cast<sal_Int16>(PointsToMm100(points));
            line.LineWidth = static_cast<sal_uInt32>(PointsToMm100(points));
            SetProp(cursor, "BottomBorder", Any(line));
        });
    }

    // Builds a centred "- 5 -" out of fixed text, a page number field and fixed text. The field is
    // evaluated for each page, so one footer serves them all.
    void SetPageNumberFooter() override
    {
        m_suite.Call("设置页脚失败", [&] {
            auto page = PageStyle();
            // As with the header, the footer's text is there to be read only after this.
            SetProp(page, "FooterIsOn", Any(true));
            Reference<text::XText> footer;
            GetProp(page, "FooterText") >>= footer;
            Reference<text::XTextCursor> cursor = footer->createTextCursor();
            SetProp(cursor, "ParaAdjust", Any(style::ParagraphAdjust_CENTER));
            footer->insertString(At(cursor), "- ", false);
            // The field has to be made by the document's own factory, since it can be inserted
            // only into the document that made it.
            Reference<lang::XMultiServiceFactory> factory(m_component, UNO_QUERY_THROW);
            Reference<text::XTextContent> field(
                factory->createInstance("com.sun.star.text.TextField.PageNumber"), UNO_QUERY_THROW);
            SetProp(field, "NumberingType", Any(style::NumberingType::ARABIC));
            SetProp(field, "SubType", Any(text::PageNumberType_CURRENT));
            footer->insertTextContent(At(cursor), field, false);
            // Moves past the field just inserted, so that the closing dash lands after the number.
            cursor->gotoEnd(false);
            footer->insertString(At(cursor), " -", false);
        });
    }

    // Leaves the title, two empty paragraphs and a third that takes the table of contents, all
    // ahead of what was the first paragraph. Size and weight are set on the title's paragraph
    // alone before the breaks are added.
    void InsertTitle(const std::wstring& title, double points) override
    {
        m_suite.Call("写入书名失败", [&] {
            Reference<text::XTextCursor> cursor = m_text->createTextCursor();
            cursor->gotoStart(false);
            // Splits off an empty paragraph in front of the old first one. Without it the title
            // would run into that paragraph's text, and the centring would apply to both.
            m_text->insertControlCharacter(At(cursor), text::ControlCharacter::PARAGRAPH_BREAK, false);
            cursor->gotoStart(false);
            SetProp(cursor, "ParaStyleName", Any(OUString("Text body")));
            SetProp(cursor, "ParaAdjust", Any(style::ParagraphAdjust_CENTER));
            // The office measures character height in points, so unlike margins and rules this
            // needs no conversion.
            SetProp(cursor, "CharHeight", Any(static_cast<float>(points)));
            SetProp(cursor, "CharWeight", Any(awt::FontWeight::BOLD));
            m_text->insertString(At(cursor), ToOu(title), false);
            for (int i = 0; i < 3; ++i)
                m_text->insertControlCharacter(At(cursor), text::ControlCharacter::PARAGRAPH_BREAK,
                                               false);
            // The paragraph the cursor is in now is the last empty one; the
            // table of contents goes there.
            m_afterTitle = m_text->createTextCursorByRange(cursor->getStart());
        });
    }

    // `to` limits how deep the contents go, while `from` decides at which level the entries begin
    // to be links. The table is inserted without entries; UpdateIndexes fills it, and so has to be
    // called once the chapters are in.
    void InsertTableOfContents(int from, int to) override
    {
        m_suite.Call("插入目录失败", [&] {
            Reference<text::XTextCursor> cursor = m_afterTitle;
            // No title was inserted, so the contents go to the very start of the body.
            if (!cursor.is())
            {
                cursor = m_text->createTextCursor();
                cursor->gotoStart(false);
            }
            Reference<lang::XMultiServiceFactory> factory(m_component, UNO_QUERY_THROW);
            Reference<text::XTextContent> index(
                factory->createInstance("com.sun.star.text.ContentIndex"), UNO_QUERY_THROW);
            // Entries are gathered from the outline levels of the paragraphs, which the heading
            // styles set.
            SetProp(index, "CreateFromOutline", Any(true));
            SetProp(index, "Level", Any(static_cast<sal_Int16>(to)));
            SetProp(index, "Title", Any(OUString())); // entries only, no caption line
            LinkEntries(index, from, to);
            m_text->insertTextContent(At(cursor), index, false);
            // The text after the table starts on a new page.
            Reference<text::XParagraphCursor> next(
                m_text->createTextCursorByRange(cursor->getStart()), UNO_QUERY_THROW);
            // When nothing follows the table there is no next paragraph, and no break is set.
            if (next->gotoNextParagraph(false))
                SetProp(next, "BreakType", Any(style::BreakType_PAGE_BEFORE));
        });
    }

    // The contents are brought up to date, nothing else: a refresh of every
    // field would count each word of the book first (minutes on a long
    // Chinese book), and the footer's page numbers come from the layout
    // anyway. The layout stays held: the refresh lays the book out itself,
    // once, after it has put in the entries, to find their pages.
    void UpdateIndexes() override
    {
        m_suite.Call("更新目录失败", [&] {
            Reference<text::XDocumentIndexesSupplier> supplier(m_component, UNO_QUERY_THROW);
            Reference<container::XIndexAccess> indexes = supplier->getDocumentIndexes();
            // A document without indexes passes through with nothing done, which counts as
            // success.
            for (sal_Int32 i = 0; i < indexes->getCount(); ++i)
            {
                Reference<util::XRefreshable> index(indexes->getByIndex(i), UNO_QUERY_THROW);
                index->refresh();
            }
        });
    }

    // The command goes to the frame of the document's view, so the document must come from Open or
    // NewDocument; one from OpenToConvert has no frame. The layout is released first because
    // commands act on the laid-out view.
    void Dispatch(const std::string& commandUrl) override
    {
        Live();
        ReleaseLayout();
        m_suite.Call("执行命令失败", [&] {
            Reference<frame::XModel> model(m_component, UNO_QUERY_THROW);
            Reference<frame::XDispatchProvider> provider(model->getCurrentController()->getFrame(),
                                                         UNO_QUERY_THROW);
            frame::DispatchHelper::create(m_suite.context)
                ->executeDispatch(provider, ToOu(commandUrl), "_self", 0,
                                  Sequence<beans::PropertyValue>());
        });
    }

    void Close() override
    {
        if (!m_component.is())
            return;
        // The references are given up before the office is asked to close. If closing fails, the
        // object still counts as closed, and neither a second Close nor the destructor tries
        // again.
        Reference<lang::XComponent> component = std::move(m_component);
        m_component.clear();
        m_text.clear();
        m_textDoc.clear();
        m_afterTitle.clear();
        m_suite.Call("关闭文档失败", [&] {
            Reference<util::XCloseable> closeable(component, UNO_QUERY);
            // Passing true hands over ownership: should something inside the office object to the
            // closing, it becomes the one to close the document later. A component without this
            // interface is disposed of directly.
            if (closeable.is())
                closeable->close(true);
            else
                component->dispose();
        });
    }

private:
    // An inch is 72 points or 2540 hundredths of a millimetre, so 12 points give 423.3, which
    // becomes 423. Adding 0.5 before the cut rounds to the nearest for values from zero up.
    static sal_Int32 PointsToMm100(double points)
    {
        return static_cast<sal_Int32>(points * 2540.0 / 72.0 + 0.5);
    }

    void ReleaseLayout()
    {
        if (!m_layoutHeld)
            return;
        // Cleared before the call, so the lock is released at most once even when the unlocking
        // fails. A document that never held the layout returns above.
        m_layoutHeld = false;
        m_suite.Call("排版失败", [&] {
            Reference<frame::XModel>(m_component, UNO_QUERY_THROW)->unlockControllers();
        });
    }

    void Live() const
    {
        if (!m_component.is())
            throw OfficeError("文档已关闭");
    }

    // Whether the document holds anything the HTML export writes as a picture
    // (pictures, drawings, frames, embedded objects) or a field that shows a
    // count of the document (pages, words, characters...). Past a few hundred
    // fields the answer is yes without looking further: each look is a call
    // to the office.
    bool DrawsPicturesOrCounts()
    {
        Live();
        // Something that cannot be counted is taken to hold items, in keeping with the lean
        // towards a full export.
        auto holdsAny = [](const Reference<uno::XInterface>& items) {
            Reference<container::XIndexAccess> index(items, UNO_QUERY);
            return !index.is() || index->getCount() > 0;
        };
        Reference<text::XTextGraphicObjectsSupplier> pictures(m_component, UNO_QUERY);
        Reference<text::XTextEmbeddedObjectsSupplier> objects(m_component, UNO_QUERY);
        Reference<text::XTextFramesSupplier> frames(m_component, UNO_QUERY);
        Reference<drawing::XDrawPageSupplier> drawings(m_component, UNO_QUERY);
        Reference<text::XTextFieldsSupplier> fields(m_component, UNO_QUERY);
        if (!pictures.is() || !objects.is() || !frames.is() || !drawings.is() || !fields.is())
            return true;
        // These need one count each, so they come before the walk through the fields, which costs
        // several calls per field.
        if (holdsAny(pictures->getGraphicObjects()) || holdsAny(objects->getEmbeddedObjects()) ||
            holdsAny(frames->getTextFrames()))
            return true;
        // A text document's one drawing page is reachable only through this
        // interface, which the office marks as deprecated.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
        if (holdsAny(drawings->getDrawPage()))
            return true;
#pragma GCC diagnostic pop
        // Fields 0 to 299 are examined and the mere presence of a 301st answers yes. A document
        // with exactly 300 harmless fields still answers no.
        constexpr int kFieldsLookedAt = 300;
        Reference<container::XEnumeration> all = fields->getTextFields()->createEnumeration();
        for (int seen = 0; all->hasMoreElements(); ++seen)
        {
            Reference<lang::XServiceInfo> field(all->nextElement(), UNO_QUERY);
            if (seen == kFieldsLookedAt || !field.is())
                return true;
            // A field supports a general service as well as its particular one, in no promised
            // order, so each name is looked at.
            for (const OUString& service : field->getSupportedServiceNames())
                if (IsCountField(service))
                    return true;
        }
        return false;
    }

    // A field whose text is a count of the document ("...textfield.PageCount").
    static bool IsCountField(const OUString& service)
    {
        static const char* const kCounts[] = {"PageCount",     "ParagraphCount", "WordCount",
                                              "CharacterCount", "TableCount",
                                              "GraphicObjectCount", "EmbeddedObjectCount"};
        // "com.sun.star.text.textfield.PageCount" gives "PageCount". A name without a dot gives -1
        // from the search, and adding 1 makes the copy start at 0, so the whole name is compared.
        const OUString name = service.copy(service.lastIndexOf('.') + 1);
        for (const char* count : kCounts)
            if (name.equalsAscii(count))
                return true;
        return false;
    }

    // The chapter pages come in with their pictures linked to the files
    // they were read from; a Word book carries them itself, so that it shows
    // them wherever it goes.
    void EmbedLinkedPictures()
    {
        Live();
        // A picture that cannot be taken in stays linked: the book is still
        // made, as it was before.
        try
        {
            Reference<text::XTextGraphicObjectsSupplier> supplier(m_component, UNO_QUERY);
            if (!supplier.is())
                return;
            // By position, not by name: pictures of pages from one site often
            // share a name (their <img name> or id), and a name reaches only
            // one of them.
            Reference<container::XIndexAccess> pictures(supplier->getGraphicObjects(),
                                                        UNO_QUERY_THROW);
            Reference<graphic::XGraphicProvider> provider =
                graphic::GraphicProvider::create(m_suite.context);
            for (sal_Int32 i = 0; i < pictures->getCount(); ++i)
            {
                // The inner handler lets one unreadable picture be skipped and the rest still be
                // taken in; the outer one covers failures that stop the whole pass.
                try
                {
                    Reference<beans::XPropertySet> frame(pictures->getByIndex(i), UNO_QUERY);
                    if (!frame.is())
                        continue;
                    Reference<graphic::XGraphic> picture;
                    frame->getPropertyValue("Graphic") >>= picture;
                    Reference<beans::XPropertySet> described(picture, UNO_QUERY);
                    if (!described.is())
                        continue;
                    bool linked = false;
                    OUString origin;
                    described->getPropertyValue("Linked") >>= linked;
                    described->getPropertyValue("OriginURL") >>= origin;
                    // Only local files are read in. A picture linked to a web address stays a
                    // link, so saving a book does not wait on the network.
                    if (!linked || !origin.startsWithIgnoreAsciiCase("file:"))
                        continue;
                    // Asks for the picture by its address alone, which loads its data instead of
                    // making another link.
                    Reference<graphic::XGraphic> own =
                        provider->queryGraphic(Props({Prop("URL", Any(origin))}));
                    // Null means that the file gave no picture; the frame then keeps its link
                    // rather than losing what it shows.
                    if (own.is())
                        frame->setPropertyValue("Graphic", Any(own));
                }
                catch (const uno::Exception&)
                {
                }
            }
        }
        catch (const uno::Exception&)
        {
        }
    }

    // Writes a copy to the target and leaves the open document's own location and format alone, so
    // a document opened read-only can be stored and one document can be stored several times.
    void Store(const fs::path& file, std::initializer_list<beans::PropertyValue> props,
               const char* what)
    {
        Live();
        m_suite.Call(what, [&] {
            Sequence<beans::PropertyValue> args = Props(props);
            // Room for one more property: a list of one grows to two, and the new one goes to
            // index 1. Putting Overwrite here means that no caller can forget it when the target
            // already exists.
            args.realloc(args.getLength() + 1);
            args.getArray()[args.getLength() - 1] = Prop("Overwrite", Any(true));
            Reference<frame::XStorable> storable(m_component, UNO_QUERY_THROW);
            storable->storeToURL(FileUrl(file), args);
        });
    }

    // Looks up the style by the name found at the start of the text instead of assuming a fixed
    // one, because the name depends on how the document was made.
    Reference<uno::XInterface> PageStyle()
    {
        Live();
        Reference<text::XTextCursor> cursor = m_text->createTextCursor();
        cursor->gotoStart(false);
        OUString name;
        GetProp(cursor, "PageStyleName") >>= name;
        Reference<style::XStyleFamiliesSupplier> supplier(m_component, UNO_QUERY_THROW);
        Reference<container::XNameAccess> pages(
            supplier->getStyleFamilies()->getByName("PageStyles"), UNO_QUERY_THROW);
        return Reference<uno::XInterface>(pages->getByName(name), UNO_QUERY_THROW);
    }

    // A cursor in an empty paragraph at the end of the body text.
    Reference<text::XTextCursor> NewParagraphAtEnd()
    {
        Live();
        Reference<text::XParagraphCursor> cursor(m_text->createTextCursor(), UNO_QUERY_THROW);
        cursor->gotoEnd(false);
        // Selects from the end back to the start of the last paragraph, so an empty selection
        // means an empty paragraph. That one is reused, which avoids a blank line before each
        // heading.
        cursor->gotoStartOfParagraph(true);
        bool empty = cursor->getString().isEmpty();
        // Drops the selection before anything is inserted, leaving a plain insertion point at the
        // end.
        cursor->gotoEnd(false);
        Reference<text::XTextCursor> end(cursor.get());
        if (!empty)
            m_text->insertControlCharacter(At(end), text::ControlCharacter::PARAGRAPH_BREAK, false);
        return end;
    }

    // Inserts the page `file` at the end; its links are read relative to
    // where `page` is.
    void Insert(const fs::path& file, const fs::path& page)
    {
        m_suite.Call("插入章节文件失败", [&] {
            Reference<text::XTextCursor> cursor = m_text->createTextCursor();
            cursor->gotoEnd(false);
            Reference<document::XDocumentInsertable> insertable(cursor, UNO_QUERY_THROW);
            // Naming the filter makes the office read the page as HTML whatever its name or first
            // bytes suggest.
            insertable->insertDocumentFromURL(
                FileUrl(file), Props({Prop("FilterName", Any(OUString("HTML (StarWriter)"))),
                                      Prop("DocumentBaseURL", Any(FileUrl(page)))}));
        });
    }

    // The private-use characters anywhere in the document.
    std::set<char32_t> PrivateUseInDocument()
    {
        Reference<util::XSearchable> searchable(m_component, UNO_QUERY_THROW);
        Reference<util::XSearchDescriptor> search = searchable->createSearchDescriptor();
        // This range lies below U+10000, so each character is one UTF-16 unit and the loop below
        // can read the matches unit by unit without splitting a pair.
        search->setSearchString("[\\uE000-\\uF8FF]");
        SetProp(search, "SearchRegularExpression", Any(true));
        Reference<container::XIndexAccess> found = searchable->findAll(search);
        std::set<char32_t> chars;
        // A search without matches may answer null instead of an empty list; either way the set
        // stays empty.
        for (sal_Int32 i = 0; found.is() && i < found->getCount(); ++i)
        {
            Reference<text::XTextRange> range(found->getByIndex(i), UNO_QUERY);
            const OUString text = range.is() ? range->getString() : OUString();
            for (sal_Int32 at = 0; at < text.getLength(); ++at)
                chars.insert(text[at]);
        }
        return chars;
    }

    // Replaces each stand-in in the document by the character it carries.
    void PutBack(const std::map<char32_t, char32_t>& standIns)
    {
        Reference<util::XReplaceable> replaceable(m_component, UNO_QUERY_THROW);
        for (const auto& [standIn, original] : standIns)
        {
            Reference<util::XReplaceDescriptor> replace = replaceable->createReplaceDescriptor();
            const sal_uInt32 from = standIn, to = original;
            replace->setSearchString(OUString(&from, 1));
            replace->setReplaceString(OUString(&to, 1));
            SetProp(replace, "SearchCaseSensitive", Any(true));
            replaceable->replaceAll(Reference<util::XSearchDescriptor>(replace, UNO_QUERY_THROW));
        }
    }

    // Wraps each level's entry in a link to its heading.
    static void LinkEntries(const Reference<text::XTextContent>& index, int from, int to)
    {
        Reference<container::XIndexReplace> formats;
        GetProp(index, "LevelFormat") >>= formats;
        if (!formats.is())
            return;
        // Index 0 holds the format of the table's own heading, so entry levels begin at 1. With
        // from 0 and to 3 the loop covers 1, 2 and 3, and it stops early if the office offers
        // fewer levels.
        for (int level = std::max(from, 1); level <= to && level < formats->getCount(); ++level)
        {
            Sequence<Sequence<beans::PropertyValue>> tokens;
            formats->getByIndex(level) >>= tokens;
            // Two more slots than before: five tokens become seven, with the link start at 0, the
            // old tokens at 1 to 5 and the link end at 6.
            Sequence<Sequence<beans::PropertyValue>> linked(tokens.getLength() + 2);
            auto* out = linked.getArray();
            out[0] = Props({Prop("TokenType", Any(OUString("TokenHyperlinkStart")))});
            for (sal_Int32 i = 0; i < tokens.getLength(); ++i)
                out[i + 1] = tokens[i];
            out[tokens.getLength() + 1] =
                Props({Prop("TokenType", Any(OUString("TokenHyperlinkEnd")))});
            // The tokens read above are a copy, so the change takes effect only when it is written
            // back.
            formats->replaceByIndex(level, Any(linked));
        }
    }

    // Not owned, and used by every office call made here, closing included, so the suite has to
    // outlive the document while it is open.
    LibreOfficeSuite::Impl& m_suite;
    Reference<lang::XComponent> m_component;
    Reference<text::XTextDocument> m_textDoc;
    Reference<text::XText> m_text;
    // Where the table of contents goes; null unless InsertTitle has run.
    Reference<text::XTextCursor> m_afterTitle;
    // True from HoldLayout until ReleaseLayout. A Word book is stored and closed with it still
    // true.
    bool m_layoutHeld = false;
};

} // namespace

LibreOfficeSuite::LibreOfficeSuite(const LibreOfficeOptions& options) : m_impl(std::make_unique<Impl>())
{
    Impl& impl = *m_impl;
    impl.jobTimeout = options.jobTimeoutSeconds;
    fs::path runParent = options.runParent.empty() ? plat::ProgramDir() : options.runParent;
    fs::path runFolder = MakeRunFolder(runParent);
    impl.runFolder = runFolder;
    impl.process = std::make_unique<SofficeProcess>(
        options.program.empty() ? SofficeProgram() : options.program, runFolder, options.profile);
    // Stands outside the try: if the process cannot start there is no thread to join yet, and the
    // members clean up after themselves.
    impl.process->Start();
    // The job limit runs from here, so the time spent waiting for the office to answer counts
    // towards it as well as towards the start limit.
    impl.StartWatchdog();
    try
    {
        // The local UNO environment is the installed LibreOffice's own.
        ::setenv("URE_BOOTSTRAP", "vnd.sun.star.pathname:" FOLIVO_LO_PROGRAM_DIR "/fundamentalrc",
                 1);
        Reference<uno::XComponentContext> local = cppu::defaultBootstrap_InitialComponentContext();
        Reference<bridge::XUnoUrlResolver> resolver = bridge::UnoUrlResolver::create(local);
        // A steady clock is not moved by changes of the system time. The deadline is fixed once,
        // so restarts do not extend it.
        auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::seconds(options.startTimeoutSeconds);
        int restarts = 0;
        Reference<uno::XComponentContext> remote;
        // Each round tries to connect, then looks whether the process has ended, then checks the
        // deadline. A refused connection is the normal answer while the office is still starting;
        // any other error leaves the loop for the handler below.
        while (!remote.is())
        {
            try
            {
                remote.set(resolver->resolve(ToOu(impl.process->ConnectUrl())), UNO_QUERY_THROW);
                break;
            }
            catch (const connection::NoConnectException&)
            {
            }
            plat::ExitStatus status;
            if (impl.process->HasEnded(&status))
            {
                // A first start with a fresh profile ends with 81: start again.
                if (status.kind == plat::ExitStatus::Exited && status.code == 81 && restarts < 3)
                {
                    // At most three restarts, four starts in all, so an office that keeps ending
                    // this way finally fails with its exit code instead of looping.
                    ++restarts;
                    impl.process->Restart();
                    continue;
                }
                // The watchdog can end the office during the start when the job limit is the
                // shorter one. The exit code would then only reflect the kill, so the timeout is
                // reported instead.
                if (impl.timedOut)
                    throw OfficeError(impl.Describe("LibreOffice没有响应", ""));
                throw OfficeError("LibreOffice启动后意外退出（退出码 " + std::to_string(status.code) +
                                  "）");
            }
            if (std::chrono::steady_clock::now() >= deadline)
                throw OfficeError("LibreOffice在" + std::to_string(options.startTimeoutSeconds) +
                                  "秒内没有响应，已被结束");
            // The office takes its pipe a moment after it starts: a short
            // wait between tries costs a user less than a long one.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        impl.context = remote;
        impl.desktop = frame::Desktop::create(remote);
    }
    catch (...)
    {
        // A constructor that throws gets no destructor call, so the thread is joined here.
        // Destroying a std::thread that is still joinable would end the whole program.
        impl.StopWatchdog();
        impl.process.reset(); // kills it and removes its folder
        try
        {
            // Throws the caught exception again so that the handlers below can sort it by type. A
            // type that none of them names passes on as it is.
            throw;
        }
        catch (const OfficeError&)
        {
            throw;
        }
        catch (const uno::Exception& e)
        {
            throw OfficeError("无法连接LibreOffice：" + ToUtf8(e.Message));
        }
        catch (const cppu::BootstrapException& e)
        {
            // Comes from loading the local UNO environment, before any connection is tried. It is
            // not one of the UNO exceptions handled above and so needs its own handler.
            throw OfficeError("无法载入LibreOffice的UNO环境：" + ToUtf8(e.getMessage()));
        }
    }
}

LibreOfficeSuite::~LibreOfficeSuite()
{
    Impl& impl = *m_impl;
    // After a timeout the process has been killed, and asking it to terminate would only fail.
    if (impl.desktop.is() && !impl.timedOut)
    {
        try
        {
            impl.desktop->terminate();
        }
        catch (...)
        {
            // The bridge goes away while terminate answers; the process check
            // below decides.
        }
    }
    impl.desktop.clear();
    impl.context.clear();
    // The answer of terminate is not relied on: an office that refuses it or hangs is killed once
    // the wait is over.
    if (impl.process && !impl.process->WaitForEnd(10))
        impl.process->Kill();
    // Comes after the wait, so the time limit still applies during the shutdown, and before the
    // process is released, because the thread uses it.
    impl.StopWatchdog();
    impl.process.reset();
}

// Loads a document for conversion only, with no frame and so no view or layout, which makes it
// quicker than Open. The caller has to do without Dispatch.
std::unique_ptr<Document> LibreOfficeSuite::OpenToConvert(const fs::path& file)
{
    std::error_code ec;
    if (!fs::is_regular_file(file, ec))
        throw OfficeError("找不到文档：" + file.string());
    Impl& impl = *m_impl;
    return impl.Call("无法打开文档", [&]() -> std::unique_ptr<Document> {
        const char* unusable = "无法打开文档（文件已损坏、受密码保护或不是文档）：";
        Reference<lang::XMultiComponentFactory> factory = impl.context->getServiceManager();
        // The filter as the office's own type detection finds it.
        Reference<document::XTypeDetection> detection(
            factory->createInstanceWithContext("com.sun.star.document.TypeDetection", impl.context),
            UNO_QUERY_THROW);
        Sequence<beans::PropertyValue> descriptor = Props({Prop("URL", Any(FileUrl(file)))});
        // True allows detection to look into the contents, so a file with a misleading extension
        // can still be recognised. The descriptor is passed both ways and may come back with a
        // filter name added.
        const OUString type = detection->queryTypeByDescriptor(descriptor, true);
        OUString filter;
        for (const beans::PropertyValue& value : descriptor)
            if (value.Name == "FilterName")
                value.Value >>= filter;
        // The type was recognised but no filter came with it, so the filter that the office
        // prefers for that type is looked up. If this finds none either, the file counts as
        // unusable.
        if (filter.isEmpty() && !type.isEmpty())
        {
            Sequence<beans::PropertyValue> typeProps;
            Reference<container::XNameAccess>(detection, UNO_QUERY_THROW)->getByName(type) >>= typeProps;
            for (const beans::PropertyValue& value : typeProps)
                if (value.Name == "PreferredFilter")
                    value.Value >>= filter;
        }
        if (filter.isEmpty())
            throw OfficeError(unusable + file.string());
        // A text document's model without a frame: nothing is shown or laid out.
        Reference<frame::XLoadable> loadable(
            factory->createInstanceWithContext("com.sun.star.text.TextDocument", impl.context),
            UNO_QUERY_THROW);
        try
        {
            // Macros in the document do not run and its links are not refreshed, so a conversion
            // neither executes what the file carries nor waits for outside sources.
            loadable->load(Props({
                Prop("URL", Any(FileUrl(file))),
                Prop("FilterName", Any(filter)),
                Prop("ReadOnly", Any(true)),
                Prop("MacroExecutionMode", Any(document::MacroExecMode::NEVER_EXECUTE)),
                Prop("UpdateDocMode", Any(document::UpdateDocMode::NO_UPDATE)),
            }));
        }
        catch (const uno::Exception&)
        {
            // No LoDocument owns the model yet, so it has to be closed here or it would stay in
            // the office until the office ends.
            Reference<util::XCloseable> closeable(loadable, UNO_QUERY);
            if (closeable.is())
                closeable->close(true);
            throw OfficeError(unusable + file.string());
        }
        return std::make_unique<LoDocument>(impl, Reference<lang::XComponent>(loadable, UNO_QUERY_THROW));
    });
}

std::unique_ptr<Document> LibreOfficeSuite::Open(const fs::path& file)
{
    std::error_code ec;
    if (!fs::is_regular_file(file, ec))
        throw OfficeError("找不到文档：" + file.string());
    Impl& impl = *m_impl;
    return impl.Call("无法打开文档", [&]() -> std::unique_ptr<Document> {
        Sequence<beans::PropertyValue> props = Props({
            Prop("Hidden", Any(true)),
            Prop("ReadOnly", Any(true)),
            Prop("MacroExecutionMode", Any(document::MacroExecMode::NEVER_EXECUTE)),
            Prop("UpdateDocMode", Any(document::UpdateDocMode::NO_UPDATE)),
        });
        // "_blank" gives the document a new frame of its own. The frame is hidden but complete,
        // which is what Dispatch needs.
        Reference<lang::XComponent> component =
            impl.desktop->loadComponentFromURL(FileUrl(file), "_blank", 0, props);
        // The office can answer null instead of throwing when it cannot load a file, so both ways
        // of failing have to be covered.
        if (!component.is())
            throw OfficeError("无法打开文档（文件已损坏、受密码保护或不是文档）：" + file.string());
        Reference<text::XTextDocument> textDoc(component, UNO_QUERY);
        if (!textDoc.is())
        {
            // A spreadsheet, for instance, loads without error. It is closed here because nothing
            // else holds it.
            Reference<util::XCloseable>(component, UNO_QUERY_THROW)->close(true);
            throw OfficeError("不是文字处理文档：" + file.string());
        }
        return std::make_unique<LoDocument>(impl, component);
    });
}

std::unique_ptr<Document> LibreOfficeSuite::NewDocument()
{
    Impl& impl = *m_impl;
    return impl.Call("无法新建文档", [&]() -> std::unique_ptr<Document> {
        Sequence<beans::PropertyValue> props = Props({Prop("Hidden", Any(true))});
        Reference<lang::XComponent> component =
            impl.desktop->loadComponentFromURL("private:factory/swriter", "_blank", 0, props);
        if (!component.is())
            throw OfficeError("无法新建文档");
        auto document = std::make_unique<LoDocument>(impl, component);
        // Locked before the caller gets the document, so that no step of the building is laid out.
        // If this fails, the document closes itself as the pointer goes.
        document->HoldLayout();
        return document;
    });
}

} // namespace office
