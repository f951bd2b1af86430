package com.folivo.ebook;

import java.io.IOException;
import java.io.InputStream;
import java.util.Vector;

/**
 * The book that the maker packs beside the reader: the index file "/index" and
 * one chapter file per chapter, named by its number from 0.
 *
 * Index: entries of a 16-bit big-endian byte count and that many bytes of
 * UTF-8: "0", the book name, the chapter count ("%03d"), one "number,size,title"
 * per chapter, then seven blanks and the remark. Chapter files: UTF-16LE
 * without a mark.
 *
 * This class uses no phone API, so that plain Java can read a made book
 * through it. It keeps to CLDC 1.0: no floats, no String.split, and its own
 * UTF-8 decoder (DataInputStream.readUTF reads modified UTF-8, which differs
 * for characters outside the BMP).
 */
public class BookIndex {
    private String bookName = "";
    private String remark = "";
    private final Vector titles = new Vector();
    private final Vector files = new Vector();

    public static BookIndex read(InputStream in) throws IOException {
        BookIndex book = new BookIndex();
        readEntry(in); // the leading "0"
        book.bookName = readEntry(in);
        int count = Integer.parseInt(readEntry(in).trim());
        for (int i = 0; i < count; i++) {
            String entry = readEntry(in);
            int first = entry.indexOf(',');
            int second = first < 0 ? -1 : entry.indexOf(',', first + 1);
            if (second < 0) {
                throw new IOException("bad chapter entry");
            }
            book.files.addElement("/" + entry.substring(0, first));
            book.titles.addElement(entry.substring(second + 1));
        }
        String last = readEntry(in);
        book.remark = last.length() >= 7 ? last.substring(7) : "";
        return book;
    }

    public String getBookName() {
        return bookName;
    }

    public String getRemark() {
        return remark;
    }

    public int getChapterCount() {
        return titles.size();
    }

    public String getTitle(int chapter) {
        return (String) titles.elementAt(chapter);
    }

    /** The resource name of a chapter's file, such as "/0". */
    public String getFileName(int chapter) {
        return (String) files.elementAt(chapter);
    }

    /** A whole chapter file decoded from UTF-16LE. */
    public static String readChapter(InputStream in) throws IOException {
        byte[] bytes = readAll(in);
        char[] chars = new char[bytes.length / 2];
        for (int i = 0; i < chars.length; i++) {
            chars[i] = (char) ((bytes[2 * i] & 0xFF) | ((bytes[2 * i + 1] & 0xFF) << 8));
        }
        return new String(chars);
    }

    private static String readEntry(InputStream in) throws IOException {
        int high = in.read();
        int low = in.read();
        if (high < 0 || low < 0) {
            throw new IOException("index ends early");
        }
        byte[] bytes = new byte[(high << 8) | low];
        readFully(in, bytes);
        return decodeUtf8(bytes);
    }

    static String decodeUtf8(byte[] b) {
        StringBuffer out = new StringBuffer(b.length);
        int i = 0;
        while (i < b.length) {
            int c = b[i] & 0xFF;
            int extra;
            int code;
            if (c < 0x80) {
                extra = 0;
                code = c;
            } else if (c >= 0xF0) {
                extra = 3;
                code = c & 0x07;
            } else if (c >= 0xE0) {
                extra = 2;
                code = c & 0x0F;
            } else if (c >= 0xC0) {
                extra = 1;
                code = c & 0x1F;
            } else {
                out.append('\uFFFD');
                i++;
                continue;
            }
            if (i + extra >= b.length) { // a sequence cut off at the end
                out.append('\uFFFD');
                break;
            }
            for (int k = 1; k <= extra; k++) {
                code = (code << 6) | (b[i + k] & 0x3F);
            }
            i += extra + 1;
            if (code >= 0x10000) {
                code -= 0x10000;
                out.append((char) (0xD800 | (code >> 10)));
                out.append((char) (0xDC00 | (code & 0x3FF)));
            } else {
                out.append((char) code);
            }
        }
        return out.toString();
    }

    private static void readFully(InputStream in, byte[] bytes) throws IOException {
        int done = 0;
        while (done < bytes.length) {
            int n = in.read(bytes, done, bytes.length - done);
            if (n < 0) {
                throw new IOException("index ends early");
            }
            done += n;
        }
    }

    private static byte[] readAll(InputStream in) throws IOException {
        byte[] buffer = new byte[4096];
        int used = 0;
        while (true) {
            if (used == buffer.length) {
                byte[] bigger = new byte[buffer.length * 2];
                System.arraycopy(buffer, 0, bigger, 0, used);
                buffer = bigger;
            }
            int n = in.read(buffer, used, buffer.length - used);
            if (n < 0) {
                break;
            }
            used += n;
        }
        byte[] all = new byte[used];
        System.arraycopy(buffer, 0, all, 0, used);
        return all;
    }
}
