// Transfers by console tools: the command lines that the site client gives
// curl, wget and 7za, and the readings of their output lines.
//
// Every command is an argument vector (never a shell). Texts that come from
// the site or from a page (upload targets, server file names, the site's ids)
// only ever fill the argument of an option whose meaning we chose; an
// address is always passed behind curl's --url or wget's "--", and only when
// it starts with http://, https://, ftp:// or ftps:// (else the command has
// none, and the tool fails); a relative local file name goes behind "./", so
// that "-" or "-x" is still a file; curl never globs ("{a,b}", "[1-9]" are
// plain characters). Addresses made of such texts must
// pass IsTransferAddress: http, https, ftp or ftps on the site's own host,
// without blanks, quotes or control characters; TLS is verified (the tools'
// defaults, never switched off).
//
// Output lines: the console runner cuts output at LF and at every lone CR,
// keeping the CR at the start of the next line, so each progress update of
// curl ("\r 45 ...") or wget ("... 45% ...") is a line of its own. The
// readers take one such line (its line end may still be on it).
//
// Thread rules: everything here is a pure function; any thread.
#pragma once

#include <string>
#include <string_view>

#include "platform/process/ConsoleRunner.h"

namespace xfer
{

// The host of an address ("http://user@Host:21/x" gives "host"), lower case;
// empty when the text has no "scheme://".
std::wstring HostOf(const std::wstring& address);

// Whether `address` may be handed to a transfer tool: scheme http, https, ftp
// or ftps; no blank, double quote or control character; its host is the host
// of `siteAddress` or lies under the site's domain (the site host without a
// leading "www."), so that "ftp.example.com" serves "https://www.example.com".
bool IsTransferAddress(const std::wstring& address, const std::wstring& siteAddress);

// The ending of a file's own name from its last "." (the dot included), or
// empty when the name has none. Folders in the path never count.
std::wstring FileEnding(const std::wstring& path);

// Whether a text from the site may become one piece of an address or a file
// name: not empty, not "." or "..", and no separator, blank, quote, "?", "#",
// "%" or control character.
bool IsPlainName(const std::wstring& name);

// An ending that may go on a generated local file name: "." and 1 to 10
// letters or digits; anything else gives the empty ending.
std::wstring SafeEnding(const std::wstring& ending);

// ---- Command lines ----

// curl sends `localFile` to `address` (the upload target, the site's id of the
// book and the ending). Its answer is dropped; the progress meter and the
// errors come on standard error.
// `maxSeconds` (when above 0) bounds the whole run.
plat::ProcessSpec UploadCommand(const std::wstring& localFile, const std::wstring& address,
                                long long maxSeconds = 0);

// curl fetches `address` into `localFile`; an HTTP error is a failure (exit
// status 22) rather than an error page saved as the book. `maxBytes` and
// `maxSeconds` (when above 0) bound the file and the whole run; a transfer
// that moves less than a byte a second for kStallSeconds ends as well.
plat::ProcessSpec DownloadCommand(const std::wstring& address, const std::wstring& localFile,
                                  unsigned long long maxBytes = 0, long long maxSeconds = 0);

// wget fetches `address` into `localFile`, three tries, continuing a partial
// file, with the dot progress ("... 45% ...") the update reader reads. A try
// that receives nothing for kStallSeconds ends; a redirect is not followed
// (it fails the run). wget has no bound on the whole run or the size: its
// caller measures and stops it.
plat::ProcessSpec WgetCommand(const std::wstring& address, const std::wstring& localFile);

// A transfer that moves nothing this long is given up: a minute covers a
// busy site's pauses and frees the queue from a dead one.
constexpr int kStallSeconds = 60;

// A row's size as the site gives it ("12345", bytes); 0 when it names none.
unsigned long long SizeOfRow(const std::wstring& fileSize);

// The bytes a download may write: the size the site named (0: none), but
// never more than `cap`, whatever the site says.
unsigned long long DownloadLimit(unsigned long long siteSize, unsigned long long cap);

// Free bytes of the file system that holds `folder`, beyond `reserve` that
// stays for the rest of the system; 0 when there is no more, or the folder's
// file system cannot be asked.
unsigned long long RoomBeyond(const std::wstring& folder, unsigned long long reserve);

// Free space a download leaves to the rest of the system: a download never
// takes the last of a disk that unsaved work still needs.
constexpr unsigned long long kDownloadReserveBytes = 64ULL << 20;

// The command as one line, for logs and for callers that read it back
// (arguments with blanks or quotes are shown quoted).
std::wstring ShownCommand(const plat::ProcessSpec& spec);

// ---- Output readers ----

struct LineReading
{
    bool failure = false; // the tool reported a failure
    int percent = -1;     // the progress the line shows; -1 when it shows none
};

// A line of a download (curl): "failure", "Failed" or "response: 550" is a
// failure; "\r 45 ..." (a CR, one blank, digits, a blank) gives the percent.
// "\r  5 ..." and "\r100 ..." show no percent.
LineReading ReadDownloadLine(std::string_view line);

// The line DownloadCommand's curl ends with: "<mark><scheme> <answer code>".
inline constexpr const char* kAnswerMark = "folivo-answer: ";
// True for that line when an http or https answer was not 200 (a redirect,
// whose own body curl saved as the book, or any other answer): the download
// failed.
bool RefusedAnswer(std::string_view line);

// A line of an upload (curl): "failure", "Failed" or "Can't open" is a
// failure; "\r 45 " or "\r100 " gives the percent (the second form wins).
LineReading ReadUploadLine(std::string_view line);

// A line of a wget download: " 45%" gives 45, " nothing to do" gives 100.
LineReading ReadWgetLine(std::string_view line);

} // namespace xfer
