// The style sheet and the script of the site's pages. The script takes
// every text from the page with textContent and writes it the same way, so
// no name becomes markup here either.
#include "map/site.h"

namespace vmap {

// The rules hang on class names and attributes, some of which the script below sets, so both must
// change together. The arrows in the headings follow aria-sort, which markSorted puts on the
// clicked heading after clearing it from the others. The row colours for unreadable and stopped
// come from the status that the index script copies into a row's class name whenever it differs
// from "read". The literal is raw, so \25B2 and \25BC reach the browser as CSS escapes instead of
// being read by C++, and the text must not hold the sequence that ends the literal.
const char site_css[] = R"CSS(
body { font-family: "IPAGothic", "IPAPGothic", "Noto Sans CJK JP", sans-serif; margin: 0; color: #222; }
nav { background: #1f3b5a; padding: 0.5em 1em; }
nav a { color: #fff; margin-right: 1.2em; text-decoration: none; }
main { padding: 0.5em 1.5em 2em; }
h1 { font-size: 1.5em; }
h2 { font-size: 1.2em; border-bottom: 1px solid #ccc; margin-top: 1.5em; }
table { border-collapse: collapse; }
th, td { border: 1px solid #ccc; padding: 0.2em 0.5em; text-align: left; vertical-align: top; }
th { background: #eef2f6; }
table.sortable th { cursor: pointer; user-select: none; }
th[aria-sort="ascending"]::after { content: " \25B2"; }
th[aria-sort="descending"]::after { content: " \25BC"; }
tr.unreadable td, tr.stopped td { background: #fff0f0; }
.mark { font-size: 0.8em; padding: 0 0.3em; border-radius: 3px; background: #eee; }
.mark.missing, .error { color: #a00000; }
.mark.missing { background: #ffe0e0; }
.mark.repeated { background: #fff3c4; }
.member.missing { text-decoration: line-through; }
.desc { color: #555; }
.call.unresolved { color: #a00000; }
ul.tree, ul.tree ul { list-style: none; padding-left: 1.2em; margin: 0; }
ul.tree { border-left: 2px solid #e0e0e0; margin: 0.4em 0; }
ul.tree summary { cursor: pointer; }
ul.tree li { white-space: nowrap; }
ul.plain { padding-left: 1.2em; }
dl.facts dt { font-weight: bold; float: left; clear: left; width: 6em; }
dl.facts dd { margin-left: 7em; }
.picture { overflow: auto; border: 1px solid #ddd; margin: 0.5em 0; max-height: 40em; }
.picture svg text { font-family: "IPAGothic", sans-serif; }
.none, .note, .legend { color: #666; }
input[type=search] { width: 28em; font-size: 1em; padding: 0.2em; }
#results li { margin: 0.2em 0; }
#results .kind { font-size: 0.8em; color: #666; margin-right: 0.5em; }
)CSS";

// Sorting a plain table moves its existing rows. The key is the cell's text in lower case, or a
// number where the heading has data-type "num"; a missing cell, an empty text or one that is no
// number counts as 0 there. Ties are broken by the row's position before the click, and the whole
// comparison is negated for a downward sort, so two equal rows keep their order going up and
// change places going down. The rows pass through one fragment, which takes them out of the body
// and puts them back in the new order.
const char site_js[] = R"JS(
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

  // The index: rows made from the data, in the order of the last sorted
  // column, filtered by the box; at most `limit` rows until "Show all".
  function makeProgramTable(table, data, input, shown, more) {
    var keys = data.map(function (r) { return (r[0] + " " + r[2] + " " + r[9]).toLowerCase(); });
    var order = data.map(function (r, i) { return i; });
    var limit = 200, all = false;
    var heads = table.tHead.rows[0].cells;
    var column = [0, 2, 3, 4, 5, 6, 7, 8];  // the data field of each column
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
        if (q !== "" && keys[i].indexOf(q) < 0) continue;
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
        body.appendChild(tr);
      }
      table.replaceChild(body, table.tBodies[0]);
      var listed = all ? count : Math.min(count, limit);
      shown.textContent = (listed < count ? "first " + listed + " of " : "") + count + " of " + data.length + " programs";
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

  function safePage(page) { return /^[a-z0-9_.#-]+$/.test(page) && page.indexOf("..") < 0 ? page : "#"; }

  var KINDS = ["program", "section", "member", "missing member"];

  function makeSearch(input, list, found, data) {
    var programs = data.programs, items = data.items;
    function page(it) { return it[3] >= 0 ? programs[it[3]][1] + (it[0] === 1 ? "#tree" : "") : it[4]; }
    function where(it) { return it[0] === 1 ? programs[it[3]][0] : it[0] === 2 ? it[5] : ""; }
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
        a.href = safePage(page(it));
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
        if (place !== "") {
          var w = document.createElement("span");
          w.className = "desc";
          w.textContent = " \u2014 " + place;
          li.appendChild(w);
        }
        list.appendChild(li);
      }
      found.textContent = hits + (hits === 1 ? " match" : " matches") + (hits > 200 ? ", first 200 shown" : "");
    }
    input.addEventListener("input", apply);
    apply();
  }

  document.querySelectorAll("table.sortable").forEach(makeSortable);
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
)JS";

}  // namespace vmap
