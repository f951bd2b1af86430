// A failed toolkit check in the program goes to the log and returns: no
// dialog, the caller goes on.
#include "folivo/shell/AssertLog.h"

#include <gtest/gtest.h>

#include <wx/log.h>

namespace
{
class Capture : public wxLog
{
public:
    std::string text;

protected:
    void DoLogTextAtLevel(wxLogLevel, const wxString& msg) override
    {
        text += msg.utf8_string() + "\n";
    }
};
} // namespace

TEST(AssertLog, AFailedCheckIsLoggedAndTheCallerGoesOn)
{
    folivo::RouteToolkitAssertsToLog();
    auto* capture = new Capture;
    wxLog* old = wxLog::SetActiveTarget(capture);
    bool wentOn = false;
    wxFAIL_MSG("the file name shouldn't contain the path");
    wentOn = true;
    wxLog::FlushActive();
    wxLog::SetActiveTarget(old);
    EXPECT_TRUE(wentOn);
    EXPECT_NE(capture->text.find("the file name shouldn't contain the path"), std::string::npos)
        << capture->text;
    EXPECT_NE(capture->text.find("AssertLog_test.cpp"), std::string::npos) << capture->text;
    delete capture;
}
