import com.folivo.ebook.BookIndex;

import java.io.DataInputStream;
import java.io.InputStream;
import java.io.OutputStream;
import java.util.zip.ZipEntry;
import java.util.zip.ZipFile;

/**
 * Reads a made JAR book through the phone reader's own BookIndex, as the phone
 * would, and prints the book name, the remark, then each chapter's title and
 * text, every field in UTF-8 followed by a NUL byte. The JAR maker's tests
 * compare that with the book they made.
 *
 * With --template it checks the shipped template instead: the reader's
 * classes are there in class-file version 47 (Java 1.3) or older, the icon is
 * there, and no stand-in class of the phone API was packed.
 */
public class ReadBack {
    public static void main(String[] args) throws Exception {
        if (args.length == 2 && args[0].equals("--template")) {
            System.exit(checkTemplate(args[1]) ? 0 : 1);
        }
        ZipFile jar = new ZipFile(args[0]);
        BookIndex book = BookIndex.read(open(jar, "index"));
        OutputStream out = System.out;
        field(out, book.getBookName());
        field(out, book.getRemark());
        for (int i = 0; i < book.getChapterCount(); i++) {
            field(out, book.getTitle(i));
            field(out, BookIndex.readChapter(open(jar, book.getFileName(i).substring(1))));
        }
        out.flush();
    }

    private static InputStream open(ZipFile jar, String name) throws Exception {
        ZipEntry entry = jar.getEntry(name);
        if (entry == null) {
            throw new Exception("no entry " + name);
        }
        return jar.getInputStream(entry);
    }

    private static void field(OutputStream out, String text) throws Exception {
        out.write(text.getBytes("UTF-8"));
        out.write(0);
    }

    private static boolean checkTemplate(String path) throws Exception {
        ZipFile jar = new ZipFile(path);
        boolean ok = jar.getEntry("ebook.png") != null;
        String[] classes = {"com/folivo/ebook/FormBook.class", "com/folivo/ebook/BookIndex.class"};
        for (int i = 0; i < classes.length; i++) {
            ZipEntry entry = jar.getEntry(classes[i]);
            if (entry == null) {
                System.out.println("missing " + classes[i]);
                ok = false;
                continue;
            }
            DataInputStream in = new DataInputStream(jar.getInputStream(entry));
            int magic = in.readInt();
            in.readUnsignedShort();
            int major = in.readUnsignedShort();
            System.out.println(classes[i] + " class-file version " + major);
            ok &= magic == 0xCAFEBABE && major <= 47;
        }
        java.util.Enumeration e = jar.entries();
        while (e.hasMoreElements()) {
            String name = ((ZipEntry) e.nextElement()).getName();
            if (name.startsWith("javax/")) {
                System.out.println("stand-in packed: " + name);
                ok = false;
            }
        }
        return ok;
    }
}
