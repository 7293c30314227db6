
"use strict";
(function () {
  function cellKey(row, column, numeric) {
    var text = row.cells[column] ? row.cells[column].textContent : "";
    return numeric ? Number(text) || 0 : text.toLowerCase();
  }

  // Marks th as the column sorted by, the other way round from before (up
  // the first time); true for up.
  function markSorted(th, heads) {
    var up = th.getAttribute("aria-sort") !== "ascending";
    Array.prototype.forEach.call(heads, function (h) { h.removeAttribute("aria-sort"); });
    th.setAttribute("aria-sort", up ? "ascending" : "descending");
    return up;
  }

  function makeSortable(table) {
    var heads = table.tHead ? table.tHead.rows[0].cells : [];
    Array.prototype.forEach.call(heads, function (th, column) {
      th.addEventListener("click", function () {
        var numeric = th.getAttribute("data-type") === "num";
        var up = markSorted(th, heads);
        var body = table.tBodies[0];
        var rows = Array.prototype.slice.call(body.rows);
        var keyed = rows.map(function (r, i) { return { row: r, key: cellKey(r, column, numeric), i: i }; });
        keyed.sort(function (a, b) {
          var d = a.key < b.key ? -1 : a.key > b.key ? 1 : a.i - b.i;
          return up ? d : -d;
        });
        var fragment = document.createDocumentFragment();
        keyed.forEach(function (k) { fragment.appendChild(k.row); });
        body.appendChild(fragment);
      });
    });
  }

  // Whether a row's text (lower case) holds the query, and what a filter
  // says it shows: shared by the index and every other filtered table.
  function matches(key, q) { return q === "" || key.indexOf(q) >= 0; }
  function shownText(listed, count, total, noun) {
    return (listed < count ? "first " + listed + " of " : "") + count + " of " + total + " " + noun;
  }

  // A table of the page filtered as you type: the rows whose text holds
  // the box's words stay, the others are hidden, and the count is shown.
  function makeTableFilter(input) {
    var table = document.getElementById(input.getAttribute("data-table"));
    if (!table || !table.tBodies[0]) return;
    var shown = input.parentNode.querySelector(".shown");
    var rows = Array.prototype.slice.call(table.tBodies[0].rows);
    var keys = rows.map(function (r) {
      return Array.prototype.map.call(r.cells, function (c) { return c.textContent; }).join(" ").toLowerCase();
    });
    function render() {
      var q = input.value.trim().toLowerCase(), count = 0;
      rows.forEach(function (r, i) {
        r.hidden = !matches(keys[i], q);
        if (!r.hidden) count++;
      });
      shown.textContent = shownText(count, count, rows.length, input.getAttribute("data-noun"));
    }
    input.addEventListener("input", render);
    render();
  }

  // The index: rows made from the data, in the order of the last sorted
  // column, filtered by the box; at most `limit` rows until "Show all".
  function makeProgramTable(table, data, input, shown, more) {
    var keys = data.map(function (r) { return (r[0] + " " + r[2] + " " + r[9]).toLowerCase(); });
    var order = data.map(function (r, i) { return i; });
    var limit = 200, all = false;
    var heads = table.tHead.rows[0].cells;
    var column = [0, 2, 3, 4, 5, 6, 7, 8, 11, 12];  // the data field of each column
    function cell(tr, text) {
      var td = document.createElement("td");
      td.textContent = text;
      tr.appendChild(td);
      return td;
    }
    function render() {
      var q = input.value.trim().toLowerCase();
      var body = document.createElement("tbody");
      var count = 0;
      for (var k = 0; k < order.length; k++) {
        var i = order[k];
        if (!matches(keys[i], q)) continue;
        count++;
        if (!all && count > limit) continue;
        var r = data[i];
        var tr = document.createElement("tr");
        if (r[9] !== "read") tr.className = r[9];
        var td = document.createElement("td");
        if (r[1] !== "") {
          var a = document.createElement("a");
          a.href = safePage(r[1]);
          a.textContent = r[0];
          td.appendChild(a);
        } else {
          td.textContent = r[0] + " ";
          var mark = document.createElement("span");
          mark.className = "mark";
          mark.textContent = "skipped: " + r[10];
          td.appendChild(mark);
        }
        tr.appendChild(td);
        cell(tr, r[2]);
        for (var c = 3; c <= 8; c++) cell(tr, String(r[c]));
        cell(tr, String(r[11]));
        cell(tr, String(r[12]));
        body.appendChild(tr);
      }
      table.replaceChild(body, table.tBodies[0]);
      var listed = all ? count : Math.min(count, limit);
      shown.textContent = shownText(listed, count, data.length, "programs");
      more.hidden = listed >= count;
    }
    Array.prototype.forEach.call(heads, function (th, n) {
      th.addEventListener("click", function () {
        var numeric = th.getAttribute("data-type") === "num";
        var up = markSorted(th, heads);
        var f = column[n];
        var key = data.map(function (r) { return numeric ? r[f] : String(r[f]).toLowerCase(); });
        order.sort(function (a, b) {
          var d = key[a] < key[b] ? -1 : key[a] > key[b] ? 1 : a - b;
          return up ? d : (key[a] === key[b] ? a - b : -d);
        });
        render();
      });
    });
    input.addEventListener("input", render);
    more.addEventListener("click", function () { all = true; render(); });
    render();
  }

  // A page of the site, or a place on one ("#L12" on a source's page).
  function safePage(page) {
    return /^[a-z0-9_.-]*(#[A-Za-z0-9_-]+)?$/.test(page) && page !== "" && page.indexOf("..") < 0 ? page : "#";
  }

  var KINDS = ["program", "section", "member", "missing member", "paragraph"];

  // Items: [kind, name, description, program, page, where] for programs and
  // members; [kind, name, description, program, line, procedure] for
  // sections and paragraphs, line a number on the program's source page, a
  // link of its own (a member's line), or 0, procedure its index among the
  // program's (its anchor); [kind, name, description, program] for a
  // section that is no procedure. Programs: [name, page, link of the first
  // line or ""].
  function makeSearch(input, list, found, data) {
    var programs = data.programs, items = data.items;
    function procedure(it) { return it[0] === 1 || it[0] === 4; }
    // Where the hit is defined: the program's first line or the
    // procedure's header on the source's page, a member's page; the
    // program's page when the line is not known.
    function target(it) {
      if (it[3] < 0) return it[4];
      var p = programs[it[3]];
      if (!procedure(it)) return p[2] || p[1];
      var line = it.length > 4 ? it[4] : 0;
      if (typeof line === "string") return line;
      if (line > 0 && p[2] !== "") return p[2].split("#")[0] + "#L" + line;
      return page(it);
    }
    // Its program's page, at the procedure's row.
    function page(it) {
      return programs[it[3]][1] + (procedure(it) ? (it.length > 5 ? "#proc-" + it[5] : "#tree") : "");
    }
    function where(it) { return procedure(it) ? programs[it[3]][0] : it[0] === 2 ? it[5] : ""; }
    var haystack = items.map(function (it) { return (it[1] + " " + it[2] + " " + where(it)).toLowerCase(); });
    function apply() {
      var words = input.value.trim().toLowerCase().split(/\s+/).filter(function (w) { return w !== ""; });
      while (list.firstChild) list.removeChild(list.firstChild);
      if (words.length === 0) { found.textContent = ""; return; }
      var hits = 0;
      for (var i = 0; i < items.length; i++) {
        var h = haystack[i];
        if (!words.every(function (w) { return h.indexOf(w) >= 0; })) continue;
        hits++;
        if (hits > 200) continue;
        var it = items[i];
        var li = document.createElement("li");
        var kind = document.createElement("span");
        kind.className = "kind";
        kind.textContent = KINDS[it[0]];
        var a = document.createElement("a");
        a.href = safePage(target(it));
        a.textContent = it[1];
        li.appendChild(kind);
        li.appendChild(a);
        if (it[2] !== "") {
          var d = document.createElement("span");
          d.className = "desc";
          d.textContent = " (" + it[2] + ")";
          li.appendChild(d);
        }
        var place = where(it);
        if (place !== "" || it[3] >= 0) {
          var w = document.createElement("span");
          w.className = "desc";
          w.textContent = " \u2014 ";
          if (it[3] >= 0) {
            var to = document.createElement("a");
            to.className = "page";
            to.href = safePage(page(it));
            to.textContent = place || "its page";
            w.appendChild(to);
          } else {
            w.appendChild(document.createTextNode(place));
          }
          li.appendChild(w);
        }
        list.appendChild(li);
      }
      found.textContent = hits + (hits === 1 ? " match" : " matches") + (hits > 200 ? ", first 200 shown" : "");
    }
    input.addEventListener("input", apply);
    apply();
  }

  // A source page's marks: each row's data-m lists its literals, keywords
  // and comments ("k11.4": kind, start and length in the row's text), and
  // they are painted as highlights, block by block as the blocks come into
  // view, so that no element is made for them.
  function markRow(row, highlights) {
    var texts = [], walker = document.createTreeWalker(row, NodeFilter.SHOW_TEXT), node;
    while ((node = walker.nextNode())) texts.push(node);
    var k = 0, before = 0;  // the text node at the mark, and the length of those before it
    var mark = /([klc])(\d+)\.(\d+)/g, m;
    while ((m = mark.exec(row.getAttribute("data-m")))) {
      var start = Number(m[2]), end = start + Number(m[3]);
      while (k < texts.length && before + texts[k].length <= start) before += texts[k++].length;
      if (k >= texts.length || end > before + texts[k].length) break;
      var range = document.createRange();
      range.setStart(texts[k], start - before);
      range.setEnd(texts[k], end - before);
      highlights[m[1]].add(range);
    }
  }
  function markSource(pre) {
    if (typeof Highlight === "undefined" || !window.CSS || !CSS.highlights) return;
    var highlights = {};
    ["k", "l", "c"].forEach(function (kind) {
      highlights[kind] = new Highlight();
      CSS.highlights.set("src-" + kind, highlights[kind]);
    });
    function markBlock(block) {
      block.querySelectorAll("span[data-m]").forEach(function (row) { markRow(row, highlights); });
    }
    var blocks = pre.querySelectorAll(":scope > .b");
    if (typeof IntersectionObserver === "undefined") { blocks.forEach(markBlock); return; }
    var seen = new IntersectionObserver(function (entries) {
      entries.forEach(function (e) {
        if (!e.isIntersecting) return;
        seen.unobserve(e.target);
        markBlock(e.target);
      });
    }, { rootMargin: "100% 0px" });
    blocks.forEach(function (block) { seen.observe(block); });
  }

  document.querySelectorAll("table.sortable").forEach(makeSortable);
  document.querySelectorAll("input.table-filter").forEach(makeTableFilter);
  document.querySelectorAll("pre.src").forEach(markSource);
  var programs = document.getElementById("programs-data");
  if (programs)
    makeProgramTable(document.getElementById("programs"), JSON.parse(programs.textContent),
                     document.getElementById("filter"), document.getElementById("shown"),
                     document.getElementById("show-all"));
  function setAll(open) {
    document.querySelectorAll("ul.tree details").forEach(function (d) { d.open = open; });
  }
  var expand = document.getElementById("expand-all");
  if (expand) expand.addEventListener("click", function () { setAll(true); });
  var collapse = document.getElementById("collapse-all");
  if (collapse) collapse.addEventListener("click", function () { setAll(false); });
  var search = document.getElementById("search");
  var blocks = document.querySelectorAll("script.search-data");
  if (search && blocks.length > 0) {
    // The blocks in order, each with its own programs: an item's program
    // index counts from the block's first program.
    var data = { programs: [], items: [] };
    blocks.forEach(function (block) {
      var part = JSON.parse(block.textContent), first = data.programs.length;
      part.programs.forEach(function (p) { data.programs.push(p); });
      part.items.forEach(function (it) { if (it[3] >= 0) it[3] += first; data.items.push(it); });
    });
    makeSearch(search, document.getElementById("results"), document.getElementById("found"), data);
    var q = /[?&]q=([^&]*)/.exec(location.search);
    if (q) { search.value = decodeURIComponent(q[1].replace(/\+/g, " ")); search.dispatchEvent(new Event("input")); }
  }
})();
