package javax.microedition.lcdui;

/** Compile-time stand-in of the phone API; never packed. */
public class Command {
    public static final int SCREEN = 1;
    public static final int BACK = 2;
    public static final int EXIT = 7;

    public Command(String label, int commandType, int priority) {
    }
}
