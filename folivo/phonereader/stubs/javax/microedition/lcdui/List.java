package javax.microedition.lcdui;

/** Compile-time stand-in of the phone API; never packed. */
public class List extends Screen implements Choice {
    public static final Command SELECT_COMMAND = new Command("", Command.SCREEN, 0);

    public List(String title, int listType) {
    }

    public int append(String stringPart, Image imagePart) {
        return 0;
    }

    public int getSelectedIndex() {
        return -1;
    }
}
