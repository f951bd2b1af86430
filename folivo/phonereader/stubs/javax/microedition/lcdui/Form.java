package javax.microedition.lcdui;

/** Compile-time stand-in of the phone API; never packed. */
public class Form extends Screen {
    public Form(String title) {
    }

    public int append(Item item) {
        return 0;
    }

    public int append(String str) {
        return 0;
    }
}
