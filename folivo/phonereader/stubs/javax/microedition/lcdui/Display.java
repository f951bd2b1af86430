package javax.microedition.lcdui;

import javax.microedition.midlet.MIDlet;

/** Compile-time stand-in of the phone API; never packed. */
public class Display {
    public static Display getDisplay(MIDlet m) {
        return null;
    }

    public void setCurrent(Displayable d) {
    }
}
