// The names the main frame knows its views by (FindView, ActivateView, the
// view registry). A view that is a class of its own has its name beside its
// class here, and CMainFrame::FindViewOf<View> passes it: no caller spells a
// class name, and a renamed class fails to build instead of finding nothing.
// The other views are places in the frame, named by constants.
#pragma once

class CHtmlEditor;
class CSourceView;
class CTabbedViewView;

// No name: not a view class of the frame.
template <class View> struct ViewName;

template <> struct ViewName<CTabbedViewView>
{
    static constexpr const wchar_t* kName = L"CTabbedViewView";
};
template <> struct ViewName<CHtmlEditor>
{
    static constexpr const wchar_t* kName = L"CHtmlEditor";
};
template <> struct ViewName<CSourceView>
{
    static constexpr const wchar_t* kName = L"CSourceView";
};

namespace viewname
{

constexpr const wchar_t* kWeb = L"CBCGIEView"; // 0: main frame, 1: editor tab
constexpr const wchar_t* kCatalogue = L"CDicDetailsFormView";
constexpr const wchar_t* kUploads = L"CUploadListView";
constexpr const wchar_t* kDownloads = L"CDownloadListView";

} // namespace viewname
