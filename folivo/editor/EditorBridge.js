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
