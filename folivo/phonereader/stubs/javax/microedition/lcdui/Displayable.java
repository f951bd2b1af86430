package javax.microedition.lcdui;

/** Compile-time stand-in of the phone API; never packed. */
public abstract class Displayable {
    public void addCommand(Command c) {
    }

    public void setCommandListener(CommandListener l) {
    }
}
