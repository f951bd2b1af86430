package javax.microedition.midlet;

/** Compile-time stand-in; never packed. */
public class MIDletStateChangeException extends Exception {
}
