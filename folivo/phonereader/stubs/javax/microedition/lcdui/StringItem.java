package javax.microedition.lcdui;

/** Compile-time stand-in of the phone API; never packed. */
public class StringItem extends Item {
    public StringItem(String label, String text) {
    }

    public void setText(String text) {
    }
}
