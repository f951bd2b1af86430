// A picture of part of the test display as the X server shows it, read over
// a connection of its own (as a screenshot tool reads it): the toolkit's own
// screen reading does not always see other top-level windows.
#pragma once

#include <wx/gdicmn.h>
#include <wx/image.h>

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

} // namespace xgrab
