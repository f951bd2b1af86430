// What the picture and link dialogs accept, and the frame's address list.
//
// Thread rules: plain functions, any thread.
#pragma once

#include <string>
#include <vector>

namespace editor
{

// The refusal text for an address given to the link or picture dialog, or ""
// when it may go into the page. Addresses that would run script when clicked
// or shown (javascript:, vbscript:, data:) are refused, as is an empty one.
std::wstring CheckInsertAddress(const std::wstring& address);

// Adds `address` at the end of the list unless the list holds that exact
// text already; true when it was added.
bool AddAddressOnce(std::vector<std::wstring>& list, const std::wstring& address);

// True for an http or https address (shown in the web tab).
bool IsWebAddress(const std::wstring& address);

} // namespace editor
