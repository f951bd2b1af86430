// The upload precondition: login first, and a blog only for a user who has one.
#include "folivo/shell/FolivoAppState.h"
#include "folivo/shell/Resource.h"
#include "folivo/shell/UploadListView.h"

#include <gtest/gtest.h>

using namespace folivo;

// Checks OpenAuthorBlog with a table of cases, each on a fresh application state and with a host
// whose functions count or record the calls made to them. The session id decides whether a login
// is asked for; after that the book kind and the blog name decide between going on and offering
// the blog page. A shared row of the upload list replaces the open book's kind with its own. A
// result of 1 lets the upload go on and 0 stops it.
TEST(OpenAuthorBlog, LoginAndBlogRules)
{
    struct Case
    {
        const char* what;
        bool loggedIn;
        bool loginWorks;
        int bookKind;
        int shareRowKind; // 0: not sharing a row of the upload list
        bool hasBlog;
        bool answerYes;
        int result;
        int asked;
        int commands; // login commands run
        bool opened;
    };
    // In the case answered with Yes, the session id is S, the kind is BOOK_BLOG and the blog name
    // is empty: one question is asked, one login command runs and the blog page opens, yet the
    // result is 0. With No, the same question ends it without a command or a page.
    const Case cases[] = {
        {"logged in, a TXT book", true, false, BOOK_TXT, 0, false, false, 1, 0, 0, false},
        {"logged out, login cancelled", false, false, BOOK_TXT, 0, false, false, 0, 0, 0, false},
        {"logged out, logs in", false, true, BOOK_PDF, 0, false, false, 1, 0, 1, false},
        {"blog without a blog, No", true, false, BOOK_BLOG, 0, false, false, 0, 1, 0, false},
        {"blog without a blog, Yes", true, false, BOOK_BLOG, 0, false, true, 0, 1, 1, true},
        {"blog of a user with a blog", true, false, BOOK_BLOG, 0, true, false, 1, 0, 0, false},
        {"a shared row's kind counts", true, false, BOOK_TXT, BOOK_BLOG, false, false, 0, 1, 0,
         false},
        {"a shared row that is no blog", true, false, BOOK_BLOG, BOOK_TXT, false, false, 1, 0, 0,
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CFolivoAppState app;
        // The session id takes the place of %s, so id S gives the JS| that the opened address is
        // expected to start with.
        app.WithShared([&](CFolivoAppState::Shared& s) { s.m_session.jump_format = L"J%s|"; });
        if (c.loggedIn)
            app.WithShared([&](CFolivoAppState::Shared& s) { s.m_session.session_id = L"S"; });
        if (c.hasBlog)
            app.WithShared([&](CFolivoAppState::Shared& s) { s.m_session.blog_name = L"myblog"; });
        app.m_book.m_nBookKind = c.bookKind;
        // 0 in the table stands for no sharing, so a shared row can only be tested with a kind
        // other than 0.
        app.m_bShareUploadRow = c.shareRowKind != 0;
        app.m_currentRecord.book_format = c.shareRowKind;
        int asked = 0, commands = 0;
        std::vector<std::wstring> opened;
        AuthorBlogHost host;
        host.runLogin = [&]
        {
            // A login that works both stores a session id and returns true, so the state and the
            // answer agree. A cancelled one leaves the session empty.
            if (c.loginWorks)
                app.WithShared([](CFolivoAppState::Shared& s)
                               { s.m_session.session_id = L"NEW"; });
            return c.loginWorks;
        };
        host.runCommand = [&](int command)
        {
            EXPECT_EQ(command, ID_LOGIN_LOGOUT);
            ++commands;
        };
        host.askYesNo = [&](const std::wstring&)
        {
            ++asked;
            return c.answerYes;
        };
        host.openUrl = [&](const std::wstring& url) { opened.push_back(url); };
        EXPECT_EQ(OpenAuthorBlog(app, host), c.result);
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(commands, c.commands);
        // This check must stop the test when it fails, since the first element is read next.
        ASSERT_EQ(opened.size(), c.opened ? 1u : 0u);
        if (c.opened)
        {
            EXPECT_EQ(opened[0],
                      L"JS|" + SiteAddress() + L"/ebook/authorhome_blog.jsp");
        }
    }
}
