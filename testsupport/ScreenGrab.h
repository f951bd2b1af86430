// A picture of part of the test display as the X server shows it, read over
// a connection of its own (as a screenshot tool reads it): the toolkit's own
// screen reading does not always see other top-level windows.
#pragma once

#include <wx/gdicmn.h>
#include <wx/image.h>

#include "testsupport/XInput.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace xgrab
{

inline wxImage Grab(const wxRect& rect)
{
    wxImage image;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return image;
    XImage* x = XGetImage(display, DefaultRootWindow(display), rect.x, rect.y,
                          static_cast<unsigned>(rect.width), static_cast<unsigned>(rect.height),
                          AllPlanes, ZPixmap);
    if (x)
    {
        image.Create(rect.width, rect.height);
        auto shift = [](unsigned long mask)
        {
            int s = 0;
            while (mask && !(mask & 1))
            {
                mask >>= 1;
                ++s;
            }
            return s;
        };
        const int rs = shift(x->red_mask), gs = shift(x->green_mask), bs = shift(x->blue_mask);
        for (int y = 0; y < rect.height; ++y)
            for (int xx = 0; xx < rect.width; ++xx)
            {
                const unsigned long p = XGetPixel(x, xx, y);
                image.SetRGB(xx, y, static_cast<unsigned char>((p & x->red_mask) >> rs),
                             static_cast<unsigned char>((p & x->green_mask) >> gs),
                             static_cast<unsigned char>((p & x->blue_mask) >> bs));
            }
        XDestroyImage(x);
    }
    XCloseDisplay(display);
    return image;
}

// True when the picture holds more than one colour: a window that has only
// its background has not been painted yet.
inline bool HasTwoColours(const wxImage& image)
{
    if (!image.IsOk())
        return false;
    const unsigned char* p = image.GetData();
    const size_t n = static_cast<size_t>(image.GetWidth()) * image.GetHeight() * 3;
    for (size_t i = 3; i < n; ++i)
        if (p[i] != p[i % 3])
            return true;
    return false;
}

// The picture once the input sent so far is handled and the area shows more
// than its background (a web view paints after its text is there), or as it
// is after `ms`.
inline wxImage GrabPainted(const wxRect& rect, int ms = 10000)
{
    xinput::Deliver();
    wxImage shot;
    xinput::WaitUntil(
        [&]
        {
            shot = Grab(rect);
            return HasTwoColours(shot);
        },
        ms);
    return shot;
}

} // namespace xgrab
