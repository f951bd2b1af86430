package com.folivo.ebook;

import java.io.InputStream;

import javax.microedition.lcdui.Command;
import javax.microedition.lcdui.CommandListener;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Displayable;
import javax.microedition.lcdui.Form;
import javax.microedition.lcdui.List;
import javax.microedition.lcdui.StringItem;
import javax.microedition.midlet.MIDlet;

/**
 * The phone reader: a list of the book's chapters and a text screen that shows
 * one chapter a page at a time. The book itself is read by BookIndex.
 */
public class FormBook extends MIDlet implements CommandListener {
    /** Characters per text page: small enough for the text limits of old phones. */
    private static final int PAGE_CHARS = 1000;

    private final Command exitCommand = new Command("退出", Command.EXIT, 1);
    private final Command backCommand = new Command("目录", Command.BACK, 1);
    private final Command nextCommand = new Command("下页", Command.SCREEN, 1);
    private final Command previousCommand = new Command("上页", Command.SCREEN, 2);

    private Display display;
    private BookIndex book;
    private List chapterList;
    private Form textScreen;
    private StringItem textItem;
    private String chapterText = "";
    private int pageStart;

    protected void startApp() {
        display = Display.getDisplay(this);
        if (chapterList == null) {
            try {
                InputStream in = getClass().getResourceAsStream("/index");
                if (in == null) {
                    showError("找不到目录");
                    return;
                }
                book = BookIndex.read(in);
                in.close();
            } catch (Exception e) {
                showError("目录已损坏");
                return;
            }
            chapterList = new List(book.getBookName(), List.IMPLICIT);
            for (int i = 0; i < book.getChapterCount(); i++) {
                chapterList.append(book.getTitle(i), null);
            }
            chapterList.addCommand(exitCommand);
            chapterList.setCommandListener(this);

            textScreen = new Form(book.getBookName());
            textItem = new StringItem(null, "");
            textScreen.append(textItem);
            textScreen.addCommand(nextCommand);
            textScreen.addCommand(previousCommand);
            textScreen.addCommand(backCommand);
            textScreen.setCommandListener(this);
        }
        display.setCurrent(chapterList);
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }

    public void commandAction(Command c, Displayable d) {
        if (c == exitCommand) {
            destroyApp(true);
            notifyDestroyed();
        } else if (c == List.SELECT_COMMAND && d == chapterList) {
            openChapter(chapterList.getSelectedIndex());
        } else if (c == backCommand) {
            display.setCurrent(chapterList);
        } else if (c == nextCommand) {
            if (pageStart + PAGE_CHARS < chapterText.length()) {
                showPage(pageStart + PAGE_CHARS);
            }
        } else if (c == previousCommand) {
            showPage(pageStart >= PAGE_CHARS ? pageStart - PAGE_CHARS : 0);
        }
    }

    private void openChapter(int chapter) {
        if (chapter < 0) {
            return;
        }
        try {
            InputStream in = getClass().getResourceAsStream(book.getFileName(chapter));
            chapterText = in == null ? "" : BookIndex.readChapter(in);
            if (in != null) {
                in.close();
            }
        } catch (Exception e) {
            chapterText = "";
        }
        textScreen.setTitle(book.getTitle(chapter));
        showPage(0);
        display.setCurrent(textScreen);
    }

    private void showPage(int start) {
        int end = start + PAGE_CHARS;
        if (end > chapterText.length()) {
            end = chapterText.length();
        } else if (end > start && isLowSurrogate(chapterText.charAt(end))) {
            end--; // keep a character outside the BMP on one page
        }
        pageStart = start;
        textItem.setText(chapterText.substring(start, end));
    }

    private static boolean isLowSurrogate(char c) {
        return c >= '\uDC00' && c <= '\uDFFF';
    }

    private void showError(String text) {
        Form form = new Form("Folivo");
        form.append(text);
        form.addCommand(exitCommand);
        form.setCommandListener(this);
        display.setCurrent(form);
    }
}
