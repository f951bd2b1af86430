package javax.microedition.lcdui;

/** Compile-time stand-in of the phone API; never packed. */
public interface CommandListener {
    void commandAction(Command c, Displayable d);
}
