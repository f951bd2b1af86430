// The UNO side of Wordhook: a protocol handler for "vnd.folivo.wordhook:" URLs
// that the extension's "Folivo" toolbar button dispatches in a Writer window.
// It runs CWordhook over the window's own document.
//
//   vnd.folivo.wordhook:send            the button: asks first
//   vnd.folivo.wordhook:send-confirmed  for scripted use: no question (a macro
//                                       could store and start programs itself)
#include "platform/fs/AppDir.h"
#include "wordhook/Wordhook.h"

#include <com/sun/star/awt/MessageBoxButtons.hpp>
#include <com/sun/star/awt/MessageBoxResults.hpp>
#include <com/sun/star/awt/MessageBoxType.hpp>
#include <com/sun/star/awt/Toolkit.hpp>
#include <com/sun/star/awt/XMessageBox.hpp>
#include <com/sun/star/awt/XMessageBoxFactory.hpp>
#include <com/sun/star/awt/XWindowPeer.hpp>
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/frame/DispatchDescriptor.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XDispatch.hpp>
#include <com/sun/star/frame/XDispatchProvider.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/lang/XInitialization.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>
#include <com/sun/star/util/URL.hpp>
#include <cppuhelper/factory.hxx>
#include <cppuhelper/implbase4.hxx>
#include <cppuhelper/implementationentry.hxx>
#include <cppuhelper/supportsservice.hxx>
#include <osl/file.hxx>
#include <osl/process.h>
#include <rtl/ustring.hxx>
#include <uno/lbnames.h>

#include <cstdlib>

using namespace css;
using rtl::OString;
using rtl::OUString;
using uno::Any;
using uno::Reference;
using uno::Sequence;
using uno::UNO_QUERY;
using uno::UNO_QUERY_THROW;

namespace
{

// The factory lookup compares the requested name with this one, so it must match the name the
// extension registers.
constexpr char kImplementation[] = "org.folivo.wordhook.Dispatch";
constexpr char kProtocol[] = "vnd.folivo.wordhook:";

// Decodes UTF-8, which the Chinese messages and the paths both need; the explicit length means no
// terminator is searched for.
OUString ToOu(const std::string& utf8)
{
    return OUString(utf8.data(), static_cast<sal_Int32>(utf8.size()), RTL_TEXTENCODING_UTF8);
}

OUString FileUrl(const std::filesystem::path& path)
{
    OUString url;
    osl::FileBase::getFileURLFromSystemPath(ToOu(path.string()), url);
    return url;
}

std::filesystem::path ProgramDir()
{
    // An unset variable becomes an empty string, since a std::string must not be built from a null
    // pointer.
    auto env = [](const char* name) {
        const char* value = std::getenv(name);
        return std::string(value ? value : "");
    };
    return plat::ResolveProgramDir({env("FOLIVO_HOME"), env("XDG_DATA_HOME"), env("HOME")});
}

// The word processor as CWordhook sees it, for one click in one frame. dispatch() makes it on the
// stack; its counted references keep the context and the frame object alive while a dialog is
// open.
class FrameHost : public wordhook::WordhookHost
{
public:
    FrameHost(Reference<uno::XComponentContext> context, Reference<frame::XFrame> frame)
        : m_context(std::move(context)), m_frame(std::move(frame))
    {
    }

    bool Confirm(const std::string& text, const std::string& caption) override
    {
        // Box answers CANCEL when the question cannot be shown, so a failed dialog counts as a
        // refusal and nothing is stored.
        return Box(awt::MessageBoxType_QUERYBOX, awt::MessageBoxButtons::BUTTONS_OK_CANCEL, text,
                   caption) == awt::MessageBoxResults::OK;
    }

    void ShowError(const std::string& text, const std::string& caption) override
    {
        Box(awt::MessageBoxType_ERRORBOX, awt::MessageBoxButtons::BUTTONS_OK, text, caption);
    }

    void StoreCopy(const std::filesystem::path& file) override
    {
        Reference<frame::XModel> model = m_frame->getController()->getModel();
        // Throws when the model is null or cannot be stored; OnButtonClick catches that and
        // reports StoreFailed.
        Reference<frame::XStorable> storable(model, UNO_QUERY_THROW);
        // The format is named outright rather than left to the file name. Overwrite is needed
        // because each click writes to the same user_temp.doc, so the second click replaces the
        // first copy.
        beans::PropertyValue props[2];
        props[0].Name = "FilterName";
        props[0].Value <<= OUString("MS Word 97");
        props[1].Name = "Overwrite";
        props[1].Value <<= true;
        // storeToURL writes a copy: the document keeps its own location.
        storable->storeToURL(FileUrl(file), Sequence<beans::PropertyValue>(props, 2));
    }

    bool Launch(const std::filesystem::path& program, const std::vector<std::string>& args) override
    {
        std::vector<OUString> values;
        for (const std::string& arg : args)
            values.push_back(ToOu(arg));
        // argv borrows the string data without taking references, so `values` must stay alive and
        // unchanged until the call below has returned.
        std::vector<rtl_uString*> argv;
        for (OUString& value : values)
            argv.push_back(value.pData);
        oslProcess process = nullptr;
        // The null arguments leave the user, the working directory and the environment as they are
        // for the office. Success means that the program was started, not that it opened the
        // document.
        oslProcessError error =
            osl_executeProcess(FileUrl(program).pData, argv.data(), static_cast<sal_uInt32>(argv.size()),
                               osl_Process_DETACHED, nullptr, nullptr, nullptr, 0, &process);
        // Frees the handle alone; the started program runs on. After a failed start the handle can
        // still be null.
        if (process)
            osl_freeProcessHandle(process);
        return error == osl_Process_E_None;
    }

private:
    // Shows a modal box over the frame's window and returns the button pressed. UNO failures end
    // here as CANCEL, so ShowError does not throw them out of the catch block in OnButtonClick.
    short Box(awt::MessageBoxType type, sal_Int32 buttons, const std::string& text,
              const std::string& caption)
    {
        try
        {
            Reference<awt::XMessageBoxFactory> factory(awt::Toolkit::create(m_context), UNO_QUERY_THROW);
            // A plain query: a window without a peer gives a null parent instead of an exception.
            Reference<awt::XWindowPeer> parent(m_frame->getContainerWindow(), UNO_QUERY);
            // createMessageBox takes the title before the text, the reverse of the order used by
            // Box.
            Reference<awt::XMessageBox> box =
                factory->createMessageBox(parent, type, buttons, ToOu(caption), ToOu(text));
            return box->execute();
        }
        catch (const uno::Exception&)
        {
            return awt::MessageBoxResults::CANCEL;
        }
    }

    Reference<uno::XComponentContext> m_context;
    Reference<frame::XFrame> m_frame;
};

// Provider and dispatch in one object: queryDispatch hands out the object itself, so dispatch()
// finds the frame that initialize() stored earlier. The helper base supplies reference counting
// and interface queries, so the object must live on the heap and be held through References.
class WordhookDispatch
    : public cppu::WeakImplHelper4<frame::XDispatchProvider, frame::XDispatch, lang::XInitialization,
                                  lang::XServiceInfo>
{
public:
    explicit WordhookDispatch(Reference<uno::XComponentContext> context) : m_context(std::move(context)) {}

    // XInitialization: the frame that the handler serves.
    void SAL_CALL initialize(const Sequence<Any>& args) override
    {
        for (const Any& arg : args)
        {
            // The extraction fails for arguments of another type, which are skipped; if several
            // frames came, the last would be kept.
            Reference<frame::XFrame> frame;
            if (arg >>= frame)
                m_frame = frame;
        }
    }

    // XDispatchProvider
    Reference<frame::XDispatch> SAL_CALL queryDispatch(const util::URL& url, const OUString&, sal_Int32) override
    {
        // Matches the prefix alone, so "vnd.folivo.wordhook:" with any ending is accepted here.
        // Null tells the office that this handler does not serve the URL.
        if (url.Complete.startsWith(kProtocol))
            return this;
        return nullptr;
    }

    Sequence<Reference<frame::XDispatch>> SAL_CALL
    queryDispatches(const Sequence<frame::DispatchDescriptor>& requests) override
    {
        // The results keep the order and number of the requests; a URL that is not ours leaves a
        // null entry in its place.
        Sequence<Reference<frame::XDispatch>> result(requests.getLength());
        for (sal_Int32 i = 0; i < requests.getLength(); ++i)
            result.getArray()[i] =
                queryDispatch(requests[i].FeatureURL, requests[i].FrameName, requests[i].SearchFlags);
        return result;
    }

    // XDispatch: never lets a failure out into the office.
    void SAL_CALL dispatch(const util::URL& url, const Sequence<beans::PropertyValue>&) override
    {
        // Without a frame there is no document to store and no window for a dialog.
        if (!m_frame.is())
            return;
        try
        {
            // `hook` keeps a reference to `host`, so `host` is declared first and destroyed last.
            FrameHost host(m_context, m_frame);
            wordhook::CWordhook hook(host, wordhook::ConfigHome(), ProgramDir());
            // The whole URL must match for the question to be left out; ":send" and every other
            // ending ask first.
            hook.OnButtonClick(url.Complete == OUString::createFromAscii(kProtocol) + "send-confirmed");
        }
        catch (...)
        {
        }
    }

    // The command reports no state changes, so listeners are not kept and there is nothing to
    // remove.
    void SAL_CALL addStatusListener(const Reference<frame::XStatusListener>&, const util::URL&) override {}
    void SAL_CALL removeStatusListener(const Reference<frame::XStatusListener>&, const util::URL&) override {}

    // XServiceInfo
    OUString SAL_CALL getImplementationName() override { return OUString::createFromAscii(kImplementation); }
    sal_Bool SAL_CALL supportsService(const OUString& name) override
    {
        // Looks the name up in getSupportedServiceNames(), so the list is kept in one place for
        // both methods.
        return cppu::supportsService(this, name);
    }
    Sequence<OUString> SAL_CALL getSupportedServiceNames() override
    {
        OUString name("com.sun.star.frame.ProtocolHandler");
        return Sequence<OUString>(&name, 1);
    }

private:
    Reference<uno::XComponentContext> m_context;
    Reference<frame::XFrame> m_frame;
};

Reference<uno::XInterface> SAL_CALL Create(const Reference<uno::XComponentContext>& context)
{
    // The object starts with a count of zero and the returned Reference takes the first hold. The
    // cast picks one base, since XInterface is inherited along several paths and a direct
    // conversion would be ambiguous.
    return static_cast<cppu::OWeakObject*>(new WordhookDispatch(context));
}

// The table below needs plain functions that work without an instance; this one and ServiceNames
// must give the same answers as the members of WordhookDispatch.
OUString SAL_CALL ImplementationName()
{
    return OUString::createFromAscii(kImplementation);
}

Sequence<OUString> SAL_CALL ServiceNames()
{
    OUString name("com.sun.star.frame.ProtocolHandler");
    return Sequence<OUString>(&name, 1);
}

// createSingleComponentFactory makes a new object for each request, so handlers do not share an
// m_frame. The row of nulls ends the table and must stay last.
const cppu::ImplementationEntry kEntries[] = {
    {Create, ImplementationName, ServiceNames, cppu::createSingleComponentFactory, nullptr, 0},
    {nullptr, nullptr, nullptr, nullptr, nullptr, 0},
};

} // namespace

// The office's loader finds this function by its unmangled name. It returns a factory when
// `implementation` is in kEntries, and null otherwise.
extern "C" SAL_DLLPUBLIC_EXPORT void* SAL_CALL component_getFactory(const char* implementation,
                                                                      void* serviceManager, void* registryKey)
{
    return cppu::component_getFactoryHelper(implementation, serviceManager, registryKey, kEntries);
}

// Tells the loader which C++ binding the library was built for, so that it can bridge calls if its
// own differs.
extern "C" SAL_DLLPUBLIC_EXPORT void SAL_CALL component_getImplementationEnvironment(const char** envTypeName,
                                                                                     uno_Environment**)
{
    *envTypeName = CPPU_CURRENT_LANGUAGE_BINDING_NAME;
}
