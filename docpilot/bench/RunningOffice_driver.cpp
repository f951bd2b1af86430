// Bench driver: a conversion by an office suite that is already running, as a
// user who converts often has it: one LibreOffice listening on a pipe for the
// whole bench run (the harness starts it and ends it by its pid). The time
// reported is the conversion alone (load and store), not this client's own
// start or its connection, so that the peer is given its best.
//
//   RunningOffice_driver ping <pipe>                    connects, or fails
//   RunningOffice_driver convert <pipe> <in> <out> <filter>
#include "bench/DriverReport.h"

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/bridge/UnoUrlResolver.hpp>
#include <com/sun/star/bridge/XUnoUrlResolver.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <cppuhelper/bootstrap.hxx>
#include <rtl/ustring.hxx>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>

using namespace com::sun::star;
using com::sun::star::uno::Any;
using com::sun::star::uno::Reference;
using com::sun::star::uno::Sequence;
using com::sun::star::uno::UNO_QUERY_THROW;
using rtl::OUString;

namespace
{

OUString Ou(const std::string& utf8)
{
    return OUString(utf8.data(), static_cast<sal_Int32>(utf8.size()), RTL_TEXTENCODING_UTF8);
}

std::string Utf8(const OUString& text)
{
    const rtl::OString bytes = rtl::OUStringToOString(text, RTL_TEXTENCODING_UTF8);
    return std::string(bytes.getStr(), static_cast<size_t>(bytes.getLength()));
}

OUString FileUrl(const std::string& path)
{
    return Ou("file://" + std::filesystem::absolute(path).string());
}

beans::PropertyValue Prop(const char* name, const Any& value)
{
    beans::PropertyValue p;
    p.Name = OUString::createFromAscii(name);
    p.Value = value;
    return p;
}

Reference<frame::XDesktop2> Connect(const std::string& pipe)
{
    ::setenv("URE_BOOTSTRAP", "vnd.sun.star.pathname:" FOLIVO_LO_PROGRAM_DIR "/fundamentalrc", 1);
    Reference<uno::XComponentContext> local = cppu::defaultBootstrap_InitialComponentContext();
    Reference<bridge::XUnoUrlResolver> resolver = bridge::UnoUrlResolver::create(local);
    Reference<uno::XComponentContext> remote(
        resolver->resolve(Ou("uno:pipe,name=" + pipe + ";urp;StarOffice.ComponentContext")),
        UNO_QUERY_THROW);
    return frame::Desktop::create(remote);
}

int Convert(const std::string& pipe, const std::string& in, const std::string& out,
            const std::string& filter)
{
    Reference<frame::XDesktop2> desktop = Connect(pipe);
    bench::CTimed timed;
    const beans::PropertyValue load[] = {Prop("Hidden", Any(true)), Prop("ReadOnly", Any(true))};
    Reference<lang::XComponent> document =
        desktop->loadComponentFromURL(FileUrl(in), "_blank", 0,
                                      Sequence<beans::PropertyValue>(load, 2));
    if (!document.is())
        return bench::Fail("the office did not load " + in);
    Reference<frame::XStorable> storable(document, UNO_QUERY_THROW);
    const beans::PropertyValue store[] = {Prop("FilterName", Any(Ou(filter))),
                                          Prop("Overwrite", Any(true))};
    storable->storeToURL(FileUrl(out), Sequence<beans::PropertyValue>(store, 2));
    Reference<util::XCloseable> closeable(document, UNO_QUERY_THROW);
    closeable->close(true);
    timed.Report();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return bench::Fail("usage: RunningOffice_driver ping|convert <pipe> ...");
    const std::string mode = argv[1];
    // The bridge to the office may still write while this process ends and
    // the office has already let the connection go: that write must fail,
    // not end the process by a signal after its figures were reported.
    std::signal(SIGPIPE, SIG_IGN);
    try
    {
        if (mode == "ping")
        {
            Connect(argv[2]);
            bench::CTimed().Report();
            return 0;
        }
        if (mode == "convert" && argc == 6)
            return Convert(argv[2], argv[3], argv[4], argv[5]);
    }
    catch (const uno::Exception& e)
    {
        return bench::Fail("office: " + Utf8(e.Message));
    }
    return bench::Fail("unknown mode " + mode);
}
