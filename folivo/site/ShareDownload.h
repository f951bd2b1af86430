// The downloads that the share dialog and the download-detail dialog start
// from what their page hands over: the page's "down" text holds five pieces
// (the file's name on the site, the book's name, its remark, its size and a
// user id), separated by CR LF in the share dialog and by "-~" in the
// download-detail dialog.
//
// The file's name on the site comes from a page: it only ever becomes the
// last piece of the download address (behind the session's upload target)
// and never a local name, which we make ourselves.
//
// Thread rules: pure functions; any thread.
#pragma once

#include "folivo/engine/TransferRecord.h"

#include <string>
#include <vector>

namespace xfer
{

// A new download record from the page's text: server_filename (piece 0),
// file_name, file_remark, file_size and user_id (pieces 1 to 4; missing
// pieces stay empty, later ones are ignored), seq_id (the server file name
// up to its first ".", empty without one), upload_user = `sender`, percent 0.
CTransferRecord ShareDownloadRecord(const std::wstring& text, const std::wstring& separator,
                                    const std::wstring& sender);

// Why a download of `serverFile` from the upload target `ftpstr` must not
// start, as a text for the user; empty when it may. The file name must be a
// plain name (IsPlainName) that does not begin with "-", and the address
// `ftpstr` + name must pass IsTransferAddress for `siteAddress`.
std::wstring ShareDownloadRefusal(const std::wstring& serverFile, const std::wstring& ftpstr,
                                  const std::wstring& siteAddress);

// A local file name of ours in `folder` for a download whose site name ends
// in `ending` (SafeEnding applies): "download_<time>[_n]<ending>", a name
// that no file in the folder has yet.
std::wstring NewDownloadPath(const std::wstring& folder, const std::wstring& ending);

} // namespace xfer
