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
        }
    };

    function start() {
        document.designMode = 'on';
        post({ kind: 'ready' });
    }
    if (document.readyState === 'loading')
        document.addEventListener('DOMContentLoaded', start);
    else
        start();

    document.addEventListener('selectionchange', function () { post(caretState()); });
    document.addEventListener('input', function () { post({ kind: 'changed' }); });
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

    window.folivoMarks = {
        // The page with the selection's element tagged by `name`; '' when
        // no element holds the selection.
        pageWithSelection: function (name, allowEmpty) {
            var e = selectedElement(allowEmpty);
            return e ? withMarks([e], name, '1') : pageHtml();
        },
        // The page with the selection replaced by the marker text; '' (and
        // nothing changed) without a selection.
        pageWithMarker: function (marker) {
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
