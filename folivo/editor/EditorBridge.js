// The editor's own script in the page: the only script that runs there (page
// scripts are switched off). The program calls window.folivoBridge with values
// that arrive as JSON literals; the page reports to the program through the
// "folivo" message handler, one JSON object per message.
(function () {
    'use strict';
    if (window.folivoBridge)
        return;

    function post(message) {
        try {
            window.webkit.messageHandlers.folivo.postMessage(JSON.stringify(message));
        } catch (e) {
        }
    }

    function caretState() {
        var state = { kind: 'caret' };
        try {
            state.fontName = String(document.queryCommandValue('fontName') || '');
            state.block = String(document.queryCommandValue('formatBlock') || '');
        } catch (e) {
        }
        return state;
    }

    window.folivoBridge = {
        html: function () {
            return document.documentElement ? document.documentElement.outerHTML : '';
        },
        bodyText: function () {
            return document.body ? document.body.innerText : '';
        },
        hasBody: function () {
            return document.body ? 1 : 0;
        },
        designMode: function () {
            return document.designMode === 'on' ? 1 : 0;
        },
        exec: function (name, value) {
            try {
                return document.execCommand(name, false, value) ? 1 : 0;
            } catch (e) {
                return 0;
            }
        },
        value: function (name) {
            try {
                return String(document.queryCommandValue(name) || '');
            } catch (e) {
                return '';
            }
        },
        status: function (name) {
            var flags = 0;
            try {
                if (document.queryCommandSupported(name)) flags |= 1;
                if (document.queryCommandEnabled(name)) flags |= 2;
                if (document.queryCommandState(name)) flags |= 4;
            } catch (e) {
            }
            return flags;
        },
        insertHtml: function (html) {
            document.execCommand('insertHTML', false, html);
            return 1;
        },
        selectedText: function () {
            var s = window.getSelection();
            return s ? String(s) : '';
        },
        // The element holding the caret, or the one selected as a whole.
        selectedElementHtml: function () {
            var s = window.getSelection();
            if (!s || !s.rangeCount) return '';
            var node = s.getRangeAt(0).commonAncestorContainer;
            if (node && node.nodeType !== 1) node = node.parentNode;
            return node && node.outerHTML ? node.outerHTML : '';
        },
        // A short piece around the selection by which the source view finds
        // the same place: {kind, html, text, selected}. A selected element
        // (a picture) gives its inner HTML, or its outer HTML when it has none;
        // otherwise the selection widened by five characters on each side.
        selectionContext: function () {
            var s = window.getSelection();
            var out = { kind: 'none', html: '', text: '', selected: s ? String(s) : '' };
            if (!s || !s.rangeCount) return JSON.stringify(out);
            var range = s.getRangeAt(0);
            var element = selectedElement(range);
            if (element) {
                out.kind = 'control';
                out.html = element.innerHTML || element.outerHTML;
                return JSON.stringify(out);
            }
            var wide = range.cloneRange();
            widen(wide, true, 5);
            widen(wide, false, 5);
            var box = document.createElement('div');
            box.appendChild(wide.cloneContents());
            out.kind = 'text';
            out.html = box.innerHTML;
            out.text = String(wide);
            return JSON.stringify(out);
        },
        // The page's HTML with the selection marked in a copy of the page
        // (U+E000 where it starts, U+E001 where it ends); the page itself is
        // not touched, so its undo history stays as it is.
        markedHtml: function () {
            var root = document.documentElement;
            if (!root) return '';
            var copy = root.cloneNode(true);
            var s = window.getSelection();
            if (s && s.rangeCount && !s.isCollapsed) {
                var r = s.getRangeAt(0);
                // The end first: a mark put in never moves what comes before it.
                mark(copy, root, r.endContainer, r.endOffset, '\uE001');
                mark(copy, root, r.startContainer, r.startOffset, '\uE000');
            }
            return copy.outerHTML;
        },
        // Runs on every key-up: Enter never leaves paragraphs behind.
        afterKeyUp: function (key) {
            if (key === 'Enter' && convertParagraphs())
                converted = true;
            else if (converted) {
                converted = false;
                removeBlankFonts();
            }
        }
    };

    var converted = false;

    function mark(copy, root, container, offset, character) {
        var path = [];
        for (var node = container; node !== root; node = node.parentNode) {
            if (!node || !node.parentNode) return;
            path.unshift(Array.prototype.indexOf.call(node.parentNode.childNodes, node));
        }
        var target = copy;
        for (var i = 0; i < path.length && target; ++i)
            target = target.childNodes[path[i]];
        if (!target) return;
        if (target.nodeType === 3)
            target.data = target.data.slice(0, offset) + character + target.data.slice(offset);
        else
            target.insertBefore(document.createTextNode(character), target.childNodes[offset] || null);
    }

    // The one element a range covers exactly (a selected picture or rule).
    function selectedElement(range) {
        if (range.startContainer !== range.endContainer || range.startContainer.nodeType !== 1)
            return null;
        if (range.endOffset - range.startOffset !== 1)
            return null;
        var node = range.startContainer.childNodes[range.startOffset];
        return node && node.nodeType === 1 ? node : null;
    }

    // Moves one end of the range by up to `count` characters of text.
    function widen(range, atStart, count) {
        var container = atStart ? range.startContainer : range.endContainer;
        var offset = atStart ? range.startOffset : range.endOffset;
        if (container.nodeType !== 3) {
            // Between elements: from the nearest text node on that side.
            var probe = document.createTreeWalker(document.body || document.documentElement,
                                                  NodeFilter.SHOW_TEXT);
            probe.currentNode = container.childNodes[offset] || container;
            var text = atStart ? probe.previousNode() : probe.nextNode();
            if (!text) return;
            container = text;
            offset = atStart ? text.length : 0;
        }
        var walker = document.createTreeWalker(document.body || document.documentElement,
                                               NodeFilter.SHOW_TEXT);
        walker.currentNode = container;
        var node = container;
        while (count > 0) {
            var room = atStart ? offset : node.length - offset;
            var take = Math.min(room, count);
            offset += atStart ? -take : take;
            count -= take;
            if (count === 0) break;
            var next = atStart ? walker.previousNode() : walker.nextNode();
            if (!next) break;
            node = next;
            offset = atStart ? node.length : 0;
        }
        if (atStart) range.setStart(node, offset); else range.setEnd(node, offset);
    }

    // Every P becomes a DIV holding the same nodes (an empty one a blank),
    // keeping the caret where it was. True when there was a P.
    function convertParagraphs() {
        var paragraphs = document.getElementsByTagName('p');
        if (!paragraphs.length) return false;
        var s = window.getSelection();
        var caret = s && s.rangeCount ? s.getRangeAt(0) : null;
        var anchor = caret ? [caret.startContainer, caret.startOffset] : null;
        var list = Array.prototype.slice.call(paragraphs).reverse();
        list.forEach(function (p) {
            var div = document.createElement('div');
            var inCaret = anchor && anchor[0] === p;
            while (p.firstChild) div.appendChild(p.firstChild);
            if (!div.firstChild) div.innerHTML = '&nbsp;';
            p.parentNode.replaceChild(div, p);
            if (inCaret) anchor = [div, Math.min(anchor[1], div.childNodes.length)];
        });
        if (anchor && s && document.contains(anchor[0])) {
            var r = document.createRange();
            try {
                r.setStart(anchor[0], anchor[1]);
                r.collapse(true);
                s.removeAllRanges();
                s.addRange(r);
            } catch (e) {
            }
        }
        return true;
    }

    function removeBlankFonts() {
        var fonts = Array.prototype.slice.call(document.getElementsByTagName('font')).reverse();
        fonts.forEach(function (f) {
            if (!f.innerHTML.replace(/[\r\n\t ]+/g, '') && f.parentNode)
                f.parentNode.removeChild(f);
        });
    }

    // The editor's own keys (Ctrl with a letter, no Shift or Alt): the program
    // runs them, the page does not.
    var programKeys = 'achnorstvxz';
    document.addEventListener('keydown', function (e) {
        if (!e.ctrlKey || e.shiftKey || e.altKey || e.metaKey || document.designMode !== 'on')
            return;
        var key = (e.key || '').toLowerCase();
        if (key.length !== 1 || programKeys.indexOf(key) < 0)
            return;
        e.preventDefault();
        e.stopPropagation();
        post({ kind: 'key', key: key });
    }, true);
    // Tab in a table cell goes to the next cell (Shift+Tab to the one
    // before) and selects what it holds, as office editors do; at the table's
    // end it stays where it is instead of typing blanks.
    function cellOf(node) {
        for (; node && node !== document.body; node = node.parentNode)
            if (node.nodeName === 'TD' || node.nodeName === 'TH')
                return node;
        return null;
    }
    document.addEventListener('keydown', function (e) {
        if ((e.key !== 'Tab' && e.keyCode !== 9) || e.ctrlKey || e.altKey || e.metaKey || document.designMode !== 'on')
            return;
        var sel = window.getSelection();
        var cell = sel && sel.rangeCount ? cellOf(sel.anchorNode) : null;
        if (!cell)
            return;
        e.preventDefault();
        e.stopPropagation();
        var table = cell;
        while (table && table.nodeName !== 'TABLE')
            table = table.parentNode;
        if (!table)
            return;
        // The cells of this table only, not of tables nested in its cells.
        var cells = Array.prototype.filter.call(table.querySelectorAll('td, th'), function (c) {
            var t = c.parentNode;
            while (t && t.nodeName !== 'TABLE')
                t = t.parentNode;
            return t === table;
        });
        var next = cells[cells.indexOf(cell) + (e.shiftKey ? -1 : 1)];
        if (!next)
            return;
        var range = document.createRange();
        range.selectNodeContents(next);
        sel.removeAllRanges();
        sel.addRange(range);
    }, true);
    document.addEventListener('keyup', function (e) {
        window.folivoBridge.afterKeyUp(e.key);
    }, true);

    function start() {
        document.designMode = 'on';
        try {
            document.execCommand('defaultParagraphSeparator', false, 'div');
        } catch (e) {
        }
        post({ kind: 'ready' });
    }
    if (document.readyState === 'loading')
        document.addEventListener('DOMContentLoaded', start);
    else
        start();

    document.addEventListener('selectionchange', function () { post(caretState()); });
    // The program shows its own menu in place of the page's.
    document.addEventListener('contextmenu', function (e) {
        e.preventDefault();
        post({ kind: 'menu' });
    }, true);
    // The editor's frame learns when the keyboard leaves the page.
    window.addEventListener('blur', function () { post({ kind: 'blur' }); });
    // The page's horizontal scroll position, for the ruler; one report per
    // frame at most however fast the page scrolls.
    var scrollReport = 0;
    window.addEventListener('scroll', function () {
        if (scrollReport) return;
        scrollReport = window.requestAnimationFrame(function () {
            scrollReport = 0;
            post({ kind: 'scroll', x: String(Math.round(window.scrollX || 0)) });
        });
    }, { passive: true });
    // What the page's own paste brought in is cleaned by the program once it
    // is in the page.
    document.addEventListener('input', function (e) {
        post({ kind: e.inputType === 'insertFromPaste' ? 'pasted' : 'changed' });
    });
    // Pasted HTML is cleaned by the program before it reaches the page.
    document.addEventListener('paste', function (e) {
        var data = e.clipboardData;
        var html = data ? data.getData('text/html') : '';
        if (html) {
            e.preventDefault();
            post({ kind: 'paste', html: html });
        }
    }, true);
})();

// Table, insertion and font-size commands run in the program over the page's
// HTML; the page only says where the selection is, by a temporary attribute
// (or a marker text) that is in the page for the one call that reads it.
(function () {
    'use strict';
    if (window.folivoMarks)
        return;

    // The element holding the selection: a selected element such as a
    // picture itself, else the element around the selection or caret.
    function selectedElement(allowEmpty) {
        var s = window.getSelection();
        if (!s || !s.rangeCount) return null;
        var r = s.getRangeAt(0);
        if (r.startContainer === r.endContainer && r.startContainer.nodeType === 1 &&
            r.endOffset - r.startOffset === 1) {
            var only = r.startContainer.childNodes[r.startOffset];
            if (only && only.nodeType === 1 && !only.firstChild) return only;
        }
        if (!allowEmpty && !String(s)) return null;
        var node = r.commonAncestorContainer;
        if (node && node.nodeType !== 1) node = node.parentNode;
        return node && node.nodeType === 1 ? node : null;
    }

    function pageHtml() {
        return document.documentElement ? document.documentElement.outerHTML : '';
    }

    function withMarks(elements, name, value) {
        elements.forEach(function (e) { e.setAttribute(name, value); });
        var html = pageHtml();
        elements.forEach(function (e) { e.removeAttribute(name); });
        return html;
    }

    // The frame's boxes (font name, size in pixels) take the keyboard, and
    // what is done there can end the page's selection while the page has no
    // focus (selecting the box's text takes the desktop's selection from the
    // page). The range the user made while the page had the focus is kept,
    // and put back for a command from the frame when the page's own was lost
    // that way.
    var kept = null, lostAway = false;
    document.addEventListener('selectionchange', function () {
        var s = window.getSelection();
        var none = !s || !s.rangeCount || s.isCollapsed;
        if (document.hasFocus()) {
            kept = s && s.rangeCount ? s.getRangeAt(0).cloneRange() : null;
            lostAway = false;
        } else if (none) {
            lostAway = true;
        }
    });
    function restoreSelection() {
        var s = window.getSelection();
        if (!s || !lostAway || !kept || kept.collapsed || (s.rangeCount && !s.isCollapsed)) return;
        lostAway = false;
        if (!document.contains(kept.startContainer) || !document.contains(kept.endContainer)) return;
        s.removeAllRanges();
        s.addRange(kept);
    }

    window.folivoMarks = {
        restoreSelection: restoreSelection,
        // The page with the selection's element tagged by `name`; '' when
        // no element holds the selection.
        pageWithSelection: function (name, allowEmpty) {
            restoreSelection();
            var e = selectedElement(allowEmpty);
            return e ? withMarks([e], name, '1') : pageHtml();
        },
        // The page with the selection replaced by the marker text; '' (and
        // nothing changed) without a selection.
        pageWithMarker: function (marker) {
            restoreSelection();
            var s = window.getSelection();
            if (!s || !s.rangeCount) return '';
            var r = s.getRangeAt(0);
            var text = document.createTextNode(marker);
            r.deleteContents();
            r.insertNode(text);
            var html = pageHtml();
            if (text.parentNode) text.parentNode.removeChild(text);
            return html;
        },
        // Applies HTML size 7 to the selection and gives the page with the
        // FONT elements that now carry it tagged; '' (and the page as it
        // was) when nothing is selected or the page refuses.
        pageWithNewFonts: function (name) {
            restoreSelection();
            var s = window.getSelection();
            if (!s || !s.rangeCount || s.isCollapsed) return '';
            try {
                document.execCommand('styleWithCSS', false, false);
                if (!document.execCommand('fontSize', false, '7')) return '';
            } catch (e) {
                return '';
            }
            s = window.getSelection();
            if (!s.rangeCount) return '';
            var r = s.getRangeAt(0);
            var made = [];
            document.querySelectorAll('font[size="7"]').forEach(function (f) {
                if (r.intersectsNode(f)) made.push(f);
            });
            if (!made.length) {
                document.execCommand('undo', false, null);
                return '';
            }
            return withMarks(made, name, '1');
        },
        // The font-size probes from the caret's element up: one line per
        // element, "TAG<tab>css size<tab>size attribute"; the first line is
        // the BODY rule's font-size of the page's own style sheet.
        fontProbe: function () {
            function clean(v) { return String(v || '').replace(/[\t\r\n]/g, ' '); }
            var lines = [''];
            try {
                for (var i = 0; i < document.styleSheets.length; ++i) {
                    var sheet = document.styleSheets[i];
                    if (sheet.href) continue;
                    var rules = sheet.cssRules || [];
                    for (var j = 0; j < rules.length; ++j) {
                        if (rules[j].selectorText && rules[j].selectorText.toUpperCase() === 'BODY') {
                            lines[0] = clean(rules[j].style.fontSize);
                            break;
                        }
                    }
                    break;
                }
            } catch (e) {
            }
            for (var n = selectedElement(true); n && n.nodeType === 1; n = n.parentNode)
                lines.push(clean(n.tagName.toUpperCase()) + '\t' + clean(n.style ? n.style.fontSize : '') +
                           '\t' + clean(n.getAttribute('size')));
            return lines.join('\n');
        }
    };

    // After the program reloads the page, the caret goes into the element it
    // tagged ("caret"), or the tagged elements are selected ("select").
    function placeCaret() {
        var marked = document.querySelectorAll('[data-folivo-caret]');
        if (!marked.length) return;
        var select = marked[0].getAttribute('data-folivo-caret') === 'select';
        var first = marked[0], last = marked[marked.length - 1];
        marked.forEach(function (e) { e.removeAttribute('data-folivo-caret'); });
        var s = window.getSelection();
        var r = document.createRange();
        if (select) {
            r.setStartBefore(first.firstChild || first);
            r.setEndAfter(last.lastChild || last);
        } else {
            // At the end of the cell's last line.
            var inner = first;
            while (inner.lastElementChild && !/^(BR|IMG|HR|INPUT)$/.test(inner.lastElementChild.tagName))
                inner = inner.lastElementChild;
            r.selectNodeContents(inner);
            r.collapse(false);
        }
        s.removeAllRanges();
        s.addRange(r);
    }
    if (document.readyState === 'loading')
        document.addEventListener('DOMContentLoaded', placeCaret);
    else
        placeCaret();
})();
