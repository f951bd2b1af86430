// Draws the book's navigation tree from TREE_ITEMS (tree_items.js): each item
// is [text, link, hints, child items...]; links are relative to the folder
// that holds the pages. Texts are set as text, never as markup.
var FolivoTree = (function () {
    function item(data, base, target) {
        var li = document.createElement('li');
        var children = data.slice(3);
        var toggle = document.createElement('span');
        toggle.className = 'toggle';
        toggle.textContent = children.length ? '\u25BE' : '';
        li.appendChild(toggle);
        var a = document.createElement('a');
        a.textContent = data[0];
        a.href = base + data[1];
        a.target = target;
        if (data[2] && data[2].tt)
            a.title = data[2].tt;
        li.appendChild(a);
        if (children.length) {
            var ul = document.createElement('ul');
            for (var i = 0; i < children.length; i++)
                ul.appendChild(item(children[i], base, target));
            li.appendChild(ul);
            toggle.onclick = function () {
                li.className = li.className === 'closed' ? '' : 'closed';
                toggle.textContent = li.className === 'closed' ? '\u25B8' : '\u25BE';
            };
        }
        return li;
    }
    return {
        render: function (host, items, base, target) {
            var ul = document.createElement('ul');
            for (var i = 0; i < items.length; i++)
                ul.appendChild(item(items[i], base, target));
            host.appendChild(ul);
        }
    };
})();
