// How a book goes to the site, as the share wizard's mode page leaves it in
// the application state and an upload record sends it (share_type).
#pragma once

enum ShareMode
{
    SHARE_WITH_FRIENDS = 0, // shared and sent to friends now (the share dialog)
    SHARE_PUBLIC = 1,       // shared on the site; sent to friends later there
    SHARE_SHELF_ONLY = 2,   // uploaded to the user's shelf, not public yet
};
