package javax.microedition.lcdui;

/** Compile-time stand-in of the phone API; never packed. */
public interface Choice {
    int EXCLUSIVE = 1;
    int MULTIPLE = 2;
    int IMPLICIT = 3;
}
