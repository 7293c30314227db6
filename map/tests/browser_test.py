#!/usr/bin/python3
"""The site in headless Chromium, driven by Selenium (Debian's
python3-selenium and chromium-driver): opens the index from the file
system, filters and sorts the table, opens a program page, collapses and
expands its tree, follows a member link and a CALL link, uses the search,
checks that hostile names show as text and run nothing, and on the map of
the faithful fixture (beside the site) follows a contained program, the
lines a procedure is performed from, and vantrel's document of a source. Fails on any
error in a page's console. Saves screenshots of the index, a program page
and the CALL graph into ARTEFACTS, and times the index's first render and
one filter step.

    browser_test.py SITE ARTEFACTS [LARGE-SITE]     (exit 77: skipped, said why)

With LARGE-SITE (for example the map of bench's 10,000 programs) it also
times that index (first render and filter steps), its search page and its
largest program page among the first 200.
"""
import os
import re
import shutil
import sys
import tempfile
import time

SKIP = 77


def skip(why):
    print("browser test skipped: " + why)
    sys.exit(SKIP)


try:
    from selenium import webdriver
    from selenium.common.exceptions import NoAlertPresentException
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.by import By
except ImportError:
    skip("python3-selenium is not installed (scripts/install-deps installs it)")

chromium = shutil.which("chromium")
driver_path = shutil.which("chromedriver")
if chromium is None:
    skip("chromium is not installed (scripts/install-deps installs it)")
if driver_path is None:
    skip("chromedriver is not installed (chromium-driver; scripts/install-deps installs it)")

site, artefacts = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
os.makedirs(artefacts, exist_ok=True)
profile = tempfile.mkdtemp(prefix="map-browser-")
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL: " + what)


options = webdriver.ChromeOptions()
options.binary_location = chromium
for flag in ("--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
             "--disable-component-update", "--disable-sync", "--window-size=1280,900",
             "--user-data-dir=" + profile):
    options.add_argument(flag)
if os.geteuid() == 0:
    options.add_argument("--no-sandbox")
options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
browser = webdriver.Chrome(service=Service(driver_path), options=options)


def url(page):
    return "file://" + os.path.join(site, page)


def console_errors(where):
    for entry in browser.get_log("browser"):
        if entry.get("level") in ("SEVERE", "ERROR"):
            check(False, "console error on %s: %s" % (where, entry.get("message")))


def no_alert(where):
    try:
        browser.switch_to.alert
        check(False, "an alert opened on " + where)
    except NoAlertPresentException:
        pass
    check(browser.execute_script("return window.__pwned === undefined"), "a hostile script ran on " + where)


def shown(element):
    # A closed <details> element hides its content without taking its boxes
    # away in every version: checkVisibility knows.
    return browser.execute_script(
        "var e = arguments[0]; return e.checkVisibility ? e.checkVisibility() : e.getClientRects().length > 0;",
        element)


def visible_rows():
    return browser.execute_script(
        "return Array.prototype.filter.call(document.querySelectorAll('#programs tbody tr'),"
        " function (r) { return !r.hidden; }).map(function (r) { return r.cells[0].textContent; });")


SOURCE_LINE = re.compile(r"^src-[a-z0-9_-]+\.html#L([1-9][0-9]*)$")


def anchor_of(href):
    """The id an href of the page names ("#proc-3" or "page.html#proc-3")."""
    return href.partition("#")[2]


def id_exists(anchor):
    return browser.execute_script("return document.getElementById(arguments[0]) !== null", anchor)


def search_hit_leads_to_its_line(result, name, program):
    """A search hit: its name links to the line where it is defined (a
    source page's line), and its program's link opens the program page at
    the procedure's row."""
    hit = result.find_element(By.CSS_SELECTOR, "a:not(.page)")
    check(SOURCE_LINE.match(hit.get_dom_attribute("href")) is not None,
          "the hit %s links to its source line: %r" % (name, hit.get_dom_attribute("href")))
    result.find_element(By.CSS_SELECTOR, "a.page").click()
    console_errors("the page of a search hit")
    check(browser.find_element(By.TAG_NAME, "h1").text == program, "the hit's page link opens " + program)
    anchor = browser.execute_script("return location.hash.slice(1)")
    row = browser.execute_script("var e = document.getElementById(arguments[0]); return e ? e.cells[0].textContent : ''",
                                 anchor)
    check(anchor.startswith("proc-") and row == name, "the page opens at %s's row: #%s, %r" % (name, anchor, row))


def picture_boxes_have_tips_and_links(program):
    """Each box of the tree picture that stands for a procedure links to its
    row and shows its description when pointed at."""
    boxes = browser.execute_script(
        "return Array.prototype.map.call(document.querySelectorAll('.picture svg a'), function (a) {"
        " var t = a.querySelector('title'); return [a.getAttribute('xlink:href') || a.getAttribute('href'),"
        " t ? t.textContent : null]; });")
    procedures = [b for b in boxes if b[0].startswith("#proc-")]
    check(len(procedures) >= 3, "%s's tree picture links its sections' rows: %r" % (program, boxes))
    for href, tip in boxes:
        check(tip, "a box of %s's pictures has a tip: %r" % (program, href))
        if href.startswith("#"):
            check(id_exists(anchor_of(href)), "a box's link %s names a row of the page" % href)
    check(any(tip == "売上加算" for href, tip in procedures), "a box's tip is its description: %r" % procedures)
    check(browser.execute_script(
        "var s = document.querySelector('.picture svg'); return s.getBoundingClientRect().right"
        " <= document.querySelector('main').getBoundingClientRect().right + 1"), "the picture stays within the page")


def performed_from_links(program):
    """The procedures' rows: every performed-from line links to its source
    line, every procedure named links to its row, and a click goes there."""
    items = browser.execute_script(
        "return Array.prototype.map.call(document.querySelectorAll('table.procedures ul.reached li'), function (li) {"
        " return [li.dataset.line, Array.prototype.map.call(li.querySelectorAll('a'),"
        " function (a) { return [a.className, a.getAttribute('href')]; })]; });")
    check(len(items) >= 3, "%s's procedures are performed from several lines: %r" % (program, items))
    for line, links in items:
        lines = [h for k, h in links if k == "line"]
        m = SOURCE_LINE.match(lines[0]) if len(lines) == 1 else None
        check(m is not None and m.group(1) == line, "a performed-from line links to line %s: %r" % (line, links))
        for kind, href in links:
            if kind == "name":
                check(href.startswith("#proc-") and id_exists(anchor_of(href)), "a procedure's link names its row: " + href)
    name = browser.find_element(By.CSS_SELECTOR, "table.procedures ul.reached li a.name")
    target = anchor_of(name.get_dom_attribute("href"))
    name.click()
    check(browser.execute_script("return location.hash") == "#" + target, "a click on a procedure goes to its row")
    check(len(browser.find_elements(By.CSS_SELECTOR, "table.procedures td .mark")) >= 1,
          "%s's start or a never performed procedure is marked" % program)
    browser.execute_script("document.getElementById('procedures').scrollIntoView()")
    browser.save_screenshot(os.path.join(artefacts, "performed-from.png"))
    console_errors(program + "'s procedures")


def check_table_filter(page, table, noun, query):
    """A table filtered as you type: the rows that hold the query stay, the
    count says so, a query that matches nothing leaves none, and an empty
    box shows every row again. query None: the first cell of the first row
    whose name can be typed (a control byte cannot)."""
    browser.get("file://" + page if os.path.isabs(page) else url(page))
    console_errors(page)
    box = browser.find_element(By.CSS_SELECTOR, "input.table-filter[data-table='%s']" % table)
    rows_js = ("return Array.prototype.filter.call(document.getElementById(arguments[0]).tBodies[0].rows,"
               " function (r) { return !r.hidden; }).map(function (r) { return r.textContent; });")
    all_rows = browser.execute_script(rows_js, table)
    shown = box.find_element(By.XPATH, "./following-sibling::span[@class='shown']")
    total = len(all_rows)
    check(total >= 1 and shown.text == "%d of %d %s" % (total, total, noun),
          "%s: the %s table counts its rows: %r" % (page, table, shown.text))
    if query is None:
        query = browser.execute_script(
            "var rows = document.getElementById(arguments[0]).tBodies[0].rows;"
            " for (var i = 0; i < rows.length; ++i) { var t = rows[i].cells[0].textContent;"
            " if (!/[\\u0000-\\u001f\\u007f]/.test(t)) return t; } return '';", table)
    box.send_keys(query)
    left = browser.execute_script(rows_js, table)
    want = [r for r in all_rows if query.lower() in r.lower()]
    check(len(left) >= 1 and len(left) == len(want), "%s: filter %r leaves %d rows: %d" % (table, query, len(want), len(left)))
    check(shown.text == "%d of %d %s" % (len(left), total, noun), "%s: the count follows the filter: %r" % (table, shown.text))
    box.clear()
    box.send_keys("no-such-name-at-all")
    check(browser.execute_script(rows_js, table) == [] and shown.text == "0 of %d %s" % (total, noun),
          "%s: a filter that matches nothing leaves no row" % table)
    box.clear()
    browser.execute_script("arguments[0].dispatchEvent(new Event('input'))", box)
    check(len(browser.execute_script(rows_js, table)) == total, "%s: an empty filter shows every row" % table)
    no_alert(page)
    console_errors(page)


def target_row():
    """The id of the row the address names, and whether it is in the window."""
    return browser.execute_script(
        "var e = document.querySelector(':target'); if (!e) return [null, false];"
        " var r = e.getBoundingClientRect(); return [e.id, r.top >= 0 && r.bottom <= window.innerHeight];")


def source_pages():
    """A fact's line on a program page opens the source at that row; a
    PERFORM inside the source leads to its procedure's row; a COPY to the
    member's page; lines that hold markup stay text."""
    browser.get(url("index.html"))
    browser.find_element(By.LINK_TEXT, "URIAGE01").click()
    fact = browser.find_element(By.CSS_SELECTOR, "table.calls a.line")
    href = fact.get_attribute("href")
    fact.click()
    console_errors("URIAGE01's source page")
    row, in_view = target_row()
    check(browser.current_url == href and row == "L" + href.rpartition("#L")[2] and in_view,
          "a CALL statement's line opens its row: %s %r" % (href, row))
    check(browser.execute_script("return document.querySelectorAll('pre.src > .b > span').length") >= 30,
          "the source page has a row per line")
    browser.save_screenshot(os.path.join(artefacts, "source.png"))
    # The rows in view have their marks painted: the texts of the highlights.
    marks = browser.execute_script(
        "var out = {}; ['k', 'l', 'c'].forEach(function (kind) { var h = CSS.highlights.get('src-' + kind);"
        " out[kind] = h ? Array.from(h).map(function (r) { return r.toString(); }) : []; }); return out;")
    check("PERFORM" in marks["k"] and "PROCEDURE" in marks["k"], "keywords are painted: %r" % marks["k"][:10])
    check(len(marks["l"]) > 0 and all(m[0] in "'\"" for m in marks["l"]), "literals are painted: %r" % marks["l"][:10])
    check(not [m for m in marks["k"] if m.upper() != m or not m.replace("-", "").isalpha()],
          "keyword marks cover whole words: %r" % marks["k"])
    comments = browser.execute_script(
        "return Array.from(document.querySelectorAll('pre.src span.c')).map(function (r) {"
        " return [r.textContent, getComputedStyle(r).color]; });")
    check(comments and all(t[6] in "*/Dd" and c == "rgb(58, 122, 58)" for t, c in comments),
          "comment lines are rows of their colour: %r" % comments[:3])
    perform = browser.execute_script(
        "var a = Array.prototype.find.call(document.querySelectorAll('pre.src a'), function (a) {"
        " return a.parentNode.textContent.indexOf('PERFORM') >= 0; }); return a ? a.textContent : null;")
    check(perform == "INIT-PROC", "a PERFORM in the source links its target: %r" % perform)
    browser.find_element(By.LINK_TEXT, "INIT-PROC").click()
    row, in_view = target_row()
    text = browser.execute_script("return document.querySelector(':target').textContent")
    check(in_view and "INIT-PROC SECTION." in text, "the PERFORM leads to the section's row: %r %r" % (row, text))
    browser.find_element(By.LINK_TEXT, "TOKUI").click()
    check(browser.find_element(By.TAG_NAME, "h1").text.startswith("Copy member TOKUI"), "COPY leads to the member")
    # The member page's where-used entry leads back to the COPY's row.
    browser.find_element(By.CSS_SELECTOR, "ul.users a.line").click()
    row, in_view = target_row()
    check(in_view and "COPY TOKUI" in browser.execute_script("return document.querySelector(':target').textContent"),
          "the where-used entry leads to the COPY's row")
    console_errors("the source and member pages")

    hostile = [n for n in os.listdir(site) if n.startswith("src-hostile-")]
    check(len(hostile) == 1, "HOSTILE.CBL has its source page")
    browser.get(url(hostile[0]))
    console_errors("HOSTILE.CBL's source page")
    no_alert("HOSTILE.CBL's source page")
    line = browser.find_element(By.ID, "L21").text
    check("T </script><script>window.__pwned=2</script> end" in line, "the </script> line is text: %r" % line)
    check(browser.execute_script("return document.scripts.length") == 1, "the source page runs only the site's script")


def long_source_page():
    """The page of a source of 50,000 lines: its paint, and a jump to line
    40,000 within it and from another page (generous bounds: a busy
    machine)."""
    long_site = os.path.join(os.path.dirname(site), "long")
    pages = [n for n in os.listdir(long_site) if n.startswith("src-long-")] if os.path.isdir(long_site) else []
    check(len(pages) == 1, "the long source has its page")
    if not pages:
        return
    page = "file://" + os.path.join(long_site, pages[0])
    browser.get(page)
    paint = browser.execute_script(
        "var t = performance.timing, p = performance.getEntriesByName('first-contentful-paint');"
        " return [t.loadEventEnd - t.navigationStart, p.length ? p[0].startTime : -1];")
    console_errors("the long source page")
    rows = browser.execute_script("return document.querySelectorAll('pre.src > .b > span').length")
    check(rows == 50000, "the long page has 50,000 rows (%d)" % rows)
    jump = browser.execute_async_script(
        "var done = arguments[0], t0 = performance.now(); location.hash = '#L40000';"
        " requestAnimationFrame(function () { requestAnimationFrame(function () { done(performance.now() - t0); }); });")
    row, in_view = target_row()
    check(row == "L40000" and in_view, "the jump shows line 40,000 (%r)" % row)
    # Opened from another page at #L40000: the first frame that shows the
    # row, watched from the new page's start by a script of the driver's.
    watch = browser.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": (
        "(function () { function frame() { var e = document.getElementById('L40000');"
        " if (e) { var r = e.getBoundingClientRect();"
        "   if (r.height > 0 && r.top >= 0 && r.bottom <= innerHeight) { window.__shown = performance.now(); return; } }"
        " requestAnimationFrame(frame); } requestAnimationFrame(frame); })();")})
    browser.get("file://" + os.path.join(long_site, "index.html"))
    browser.get(page + "#L40000")
    browser.execute_cdp_cmd("Page.removeScriptToEvaluateOnNewDocument", {"identifier": watch["identifier"]})
    opened = browser.execute_async_script(
        "var done = arguments[0], t = performance.timing;"
        " (function wait() { if (window.__shown !== undefined) done([window.__shown, t.loadEventEnd - t.navigationStart]);"
        " else if (performance.now() > 60000) done([-1, t.loadEventEnd - t.navigationStart]); else setTimeout(wait, 20); })();")
    row, in_view = target_row()
    check(row == "L40000" and in_view and "FAR-PROC SECTION." in browser.find_element(By.ID, "L40000").text,
          "opened at #L40000, line 40,000 shows (%r)" % row)
    marks = browser.execute_script("return Array.from(CSS.highlights.get('src-k')).map(function (r) { return r.toString(); })")
    # Blocks are painted as they come into view: line 40,000's, not all 250.
    check("SECTION" in marks and len(marks) < 5000, "the marks painted are those of the rows in view: %d, %r" %
          (len(marks), marks[:5]))
    browser.save_screenshot(os.path.join(artefacts, "long-source.png"))
    # Paint, jump and opening at the line (generous bounds: a busy machine;
    # the whole load of a page that laid its rows out as one block took
    # 22-37 s here: a bound for that).
    bound, load_bound = 3000, 15000
    check(0 <= paint[1] < bound and jump < bound and 0 <= opened[0] < bound,
          "the long page paints, jumps and opens at a line within %d ms: first paint %.0f, jump %.0f, opened at "
          "line 40,000 %.0f" % (bound, paint[1], jump, opened[0]))
    check(paint[0] < load_bound and opened[1] < load_bound, "the long page loads within %d ms: %d, opened at the line %d" %
          (load_bound, paint[0], opened[1]))
    print("long source page (50,000 lines, %d bytes): loaded %d ms, first paint %.0f ms, jump to line 40,000 "
          "%.0f ms, opened from another page at line 40,000: shown %.0f ms, loaded %d ms" %
          (os.path.getsize(os.path.join(long_site, pages[0])), paint[0], paint[1], jump, opened[0], opened[1]))


try:
    # The index: first render, filter as you type, sort.
    browser.get(url("index.html"))
    render_ms = browser.execute_script(
        "var t = performance.timing; return t.loadEventEnd > 0 ? t.loadEventEnd - t.navigationStart : -1;")
    console_errors("index.html")
    rows = visible_rows()
    check(len(rows) >= 6, "the index lists every program (%d rows)" % len(rows))
    browser.save_screenshot(os.path.join(artefacts, "index.png"))
    box = browser.find_element(By.ID, "filter")
    box.send_keys("SUB")
    filter_ms = browser.execute_script(
        "var box = document.getElementById('filter'); var t0 = performance.now();"
        " box.dispatchEvent(new Event('input')); return performance.now() - t0;")
    rows = visible_rows()
    check(sorted(rows) == ["SUB01", "SUB02"], "filter 'SUB' leaves SUB01 and SUB02: %r" % rows)
    box.clear()
    browser.execute_script("document.getElementById('filter').dispatchEvent(new Event('input'))")
    check(len(visible_rows()) >= 6, "an empty filter shows every row again")
    heads = browser.find_elements(By.CSS_SELECTOR, "#programs thead th")
    parts_column = [h.text for h in heads].index("Parts")
    heads[parts_column].click()
    counts = browser.execute_script(
        "return Array.prototype.map.call(document.querySelectorAll('#programs tbody tr'),"
        " function (r) { return Number(r.cells[%d].textContent); });" % parts_column)
    check(counts == sorted(counts), "sorted by Parts ascending: %r" % counts)
    heads[parts_column].click()
    counts = browser.execute_script(
        "return Array.prototype.map.call(document.querySelectorAll('#programs tbody tr'),"
        " function (r) { return Number(r.cells[%d].textContent); });" % parts_column)
    check(counts == sorted(counts, reverse=True), "a second click sorts descending: %r" % counts)
    no_alert("index.html")

    # A program page: the tree collapses and expands.
    browser.find_element(By.LINK_TEXT, "URIAGE01").click()
    console_errors("URIAGE01's page")
    check(browser.find_element(By.TAG_NAME, "h1").text == "URIAGE01", "URIAGE01's page opens")
    check("売上加算" in browser.page_source, "the descriptions show in Japanese")
    browser.save_screenshot(os.path.join(artefacts, "program.png"))
    leaf = browser.find_element(By.XPATH, "//ul[@class='tree']//*[@class='name' and text()='READ-PROC']")
    check(shown(leaf), "a section under the root shows")
    browser.find_element(By.ID, "collapse-all").click()
    check(not shown(leaf), "collapse all hides it")
    check(browser.execute_script("return document.querySelectorAll('ul.tree details[open]').length") == 0,
          "collapse all closes every subtree")
    browser.find_element(By.ID, "expand-all").click()
    check(shown(leaf), "expand all shows it again")
    summary = browser.find_element(By.CSS_SELECTOR, "ul.tree details > summary")
    summary.click()
    check(not shown(leaf), "a click on the root closes its subtree")
    summary.click()
    check(shown(leaf), "and a second click opens it")
    check(len(browser.find_elements(By.CSS_SELECTOR, ".picture svg")) >= 1, "the module tree has a picture")
    picture_boxes_have_tips_and_links("URIAGE01")

    # A member link and a CALL link.
    browser.find_element(By.CSS_SELECTOR, "a.member").click()
    console_errors("a member page")
    check(browser.find_element(By.TAG_NAME, "h1").text.startswith("Copy member TOKUI"), "the member link opens TOKUI")
    check("得意先マスタ" in browser.page_source, "the member's title shows")
    browser.back()
    browser.find_element(By.XPATH, "//a[@class='call' and contains(text(), 'SUB01')]").click()
    console_errors("SUB01's page")
    check(browser.find_element(By.TAG_NAME, "h1").text == "SUB01", "the CALL link opens SUB01")
    check(len(browser.find_elements(By.LINK_TEXT, "URIAGE01")) >= 1, "SUB01's callers list URIAGE01")

    # The search: a Japanese description finds its section.
    browser.get(url("search.html"))
    search = browser.find_element(By.ID, "search")
    search.send_keys("金額")
    results = browser.find_elements(By.CSS_SELECTOR, "#results li")
    check(len(results) == 1 and "CALC-PROC" in results[0].text, "search 金額 finds CALC-PROC")
    if results:
        search_hit_leads_to_its_line(results[0], "CALC-PROC", "SUB02")
    browser.get(url("search.html"))
    search = browser.find_element(By.ID, "search")
    search.send_keys("<script>")
    texts = [r.text for r in browser.find_elements(By.CSS_SELECTOR, "#results li")]
    check(any("<script>alert(1)</script>" in t for t in texts), "a hostile name is found, shown as text")
    no_alert("search.html")
    console_errors("search.html")

    # A search over several blocks of data (the 300 programs beside the
    # site): a section of the last block opens its own program's page.
    many = os.path.join(os.path.dirname(site), "many")
    if os.path.isdir(many):
        browser.get("file://" + os.path.join(many, "search.html"))
        check(browser.execute_script("return document.querySelectorAll('script.search-data').length") > 2,
              "the search page of 300 programs holds its data in blocks")
        for name, kind in (("MANY000", "program"), ("MANY299", "program"), ("SEC-299", "section"),
                           ("SEC-150", "section")):
            search = browser.find_element(By.ID, "search")
            search.clear()
            search.send_keys(name)
            links = [a for a in browser.find_elements(By.CSS_SELECTOR, "#results li > a") if a.text == name]
            kinds = [li.find_element(By.CSS_SELECTOR, ".kind").text
                     for li in browser.find_elements(By.CSS_SELECTOR, "#results li")
                     if li.find_element(By.TAG_NAME, "a").text == name]
            check(len(links) == 1 and kinds == [kind], "search %s finds it once, as a %s" % (name, kind))
            if len(links) != 1:
                continue
            links[0].find_element(By.XPATH, "./following-sibling::span/a[@class='page']").click()
            want = "MANY" + name[-3:]
            check(browser.find_element(By.TAG_NAME, "h1").text == want, "the result for %s opens %s" % (name, want))
            browser.back()
        console_errors("the search of 300 programs")

    # The faithful fixture: three programs of one source, one contained.
    faithful = os.path.join(os.path.dirname(site), "faithful")
    if os.path.isdir(faithful):
        browser.get("file://" + os.path.join(faithful, "index.html"))
        browser.find_element(By.LINK_TEXT, "OUTER").click()
        console_errors("OUTER's page")
        check(browser.find_element(By.TAG_NAME, "h1").text == "OUTER", "OUTER's page opens")
        reached = browser.execute_script(
            "return Array.prototype.map.call(document.querySelectorAll('table.procedures tr'), function (r) {"
            " var items = r.querySelectorAll('ul.reached li'); return [r.cells[0].textContent,"
            " Array.prototype.map.call(items, function (li) { return li.dataset.how + '@' + li.dataset.line; })]; });")
        reached = {name: lines for name, lines in reached}
        check(reached.get("END-PROC") == ["perform@12", "go-to@18"],
              "END-PROC is performed from line 12 (the THRU range) and gone to from line 18: %r" % reached.get("END-PROC"))
        check(reached.get("INIT-PROC") == ["perform@12"], "INIT-PROC is performed from line 12: %r" % reached.get("INIT-PROC"))
        browser.save_screenshot(os.path.join(artefacts, "faithful-program.png"))
        performed_from_links("OUTER")
        browser.find_element(By.XPATH, "//dt[text()='Contains']/following-sibling::dd[1]//a[text()='INNER']").click()
        console_errors("INNER's page")
        check(browser.find_element(By.TAG_NAME, "h1").text == "INNER", "the contained program's link opens INNER")
        container = browser.find_elements(By.XPATH, "//dt[text()='Contained in']/following-sibling::dd[1]//a")
        check([a.text for a in container] == ["OUTER"], "INNER's page names its container")
        check("COMMON" in browser.find_element(By.TAG_NAME, "main").text, "INNER's page shows COMMON")
        browser.save_screenshot(os.path.join(artefacts, "contained-program.png"))
        browser.find_element(By.LINK_TEXT, "vantrel's document").click()
        console_errors("the document's page")
        document = browser.find_element(By.CSS_SELECTOR, "pre.document").text
        check(document.startswith("@TITLE=SRC/BATCH.CBL"), "the document page shows vantrel's document of BATCH.CBL")
        # vantrel's own narrow reading: the last PROGRAM-ID's name is on its
        # next line, so its tree has no root name, and INIT-PROC is unused.
        check("INIT-PROC      (初期処理)" in document, "the document's unused chapter, in Japanese")
        browser.save_screenshot(os.path.join(artefacts, "document.png"))

    # The CALL graph.
    browser.get(url("call-graph.html"))
    console_errors("call-graph.html")
    check(len(browser.find_elements(By.CSS_SELECTOR, ".picture svg")) == 1, "the CALL graph has a picture")
    tips = browser.execute_script(
        "return Array.prototype.map.call(document.querySelectorAll('.picture svg g.node > title'),"
        " function (t) { return t.textContent; });")
    check(len(tips) >= 3 and not any(re.match(r"^n[0-9]+$", t) for t in tips),
          "every box of the CALL graph has its tip: %r" % tips)
    check(any(t.startswith("SUB01 (") for t in tips), "SUB01's box names its source: %r" % tips)
    check_table_filter("call-graph.html", "calls", "CALLs", "SUB01")
    browser.save_screenshot(os.path.join(artefacts, "call-graph.png"))

    # Hostile names: shown as text, nothing runs, no markup from them.
    browser.get(url("index.html"))
    browser.find_element(By.PARTIAL_LINK_TEXT, "<script>").click()
    console_errors("the hostile program's page")
    no_alert("the hostile program's page")
    check(browser.find_element(By.TAG_NAME, "h1").text == "<script>alert(1)</script>", "the hostile name is the title")
    check(browser.execute_script("return document.querySelectorAll('main img, main b, main textarea').length") == 0,
          "no element comes from a name")
    body = browser.find_element(By.TAG_NAME, "main").text
    for text in ("</textarea><b>", "T <img src=x onerror=\"window.__pwned=1\"> & 'quote' \"dq\"",
                 "T </script><script>window.__pwned=2</script> end", "javascript:alert(1)", "../../x\"&amp;"):
        check(text in body, "shown as text: " + text)
    check(browser.execute_script(
        "return Array.prototype.every.call(document.querySelectorAll('a'), function (a) {"
        " var h = a.getAttribute('href') || a.getAttribute('xlink:href') || '';"
        " return (/^[a-z0-9_.-]*(#[A-Za-z0-9_-]+)?$/.test(h) && h !== '') || h === '#'; })"), "every link is a page of the site")
    browser.save_screenshot(os.path.join(artefacts, "hostile.png"))
    tips = browser.execute_script(
        "return Array.prototype.map.call(document.querySelectorAll('.picture svg title'), function (t) { return t.textContent; });")
    check(any("<script>" in t for t in tips), "a hostile name is a tip as text: %r" % tips)

    check_table_filter("members.html", "members", "members", "TOKUI")
    check_table_filter("missing.html", "missing-members", "missing members", None)
    beyond = os.path.join(os.path.dirname(site), "beyond")
    if os.path.isdir(beyond):
        check_table_filter(os.path.join(beyond, "tables-files.html"), "sql-tables", "tables", None)
        check_table_filter(os.path.join(beyond, "tables-files.html"), "files", "files", None)

    source_pages()
    long_source_page()
    print("index: first render %d ms, one filter step %.1f ms" % (render_ms, filter_ms))

    if len(sys.argv) > 3:
        large = os.path.abspath(sys.argv[3])
        browser.get("file://" + os.path.join(large, "index.html"))
        render_ms = browser.execute_script(
            "var t = performance.timing; return t.loadEventEnd > 0 ? t.loadEventEnd - t.navigationStart : -1;")
        rows = len(visible_rows())
        steps = browser.execute_script(
            "var box = document.getElementById('filter'); var times = [];"
            " ['H', 'HA', 'HAN0', 'HAN00', ''].forEach(function (q) {"
            "   box.value = q; var t0 = performance.now(); box.dispatchEvent(new Event('input'));"
            "   document.body.offsetHeight; times.push(performance.now() - t0); });"
            " return times;")
        console_errors("the large index")
        print("large index (%d rows): first render %d ms, filter steps %s ms" %
              (rows, render_ms, ", ".join("%.0f" % t for t in steps)))
        browser.get("file://" + os.path.join(large, "search.html"))
        render_ms = browser.execute_script(
            "var t = performance.timing; return t.loadEventEnd > 0 ? t.loadEventEnd - t.navigationStart : -1;")
        steps = browser.execute_script(
            "var box = document.getElementById('search'); var times = [];"
            " ['S0', 'S00', 'ERROR', ''].forEach(function (q) {"
            "   box.value = q; var t0 = performance.now(); box.dispatchEvent(new Event('input'));"
            "   document.body.offsetHeight; times.push(performance.now() - t0); });"
            " return times;")
        console_errors("the large search")
        print("large search (%d blocks): first render %d ms, search steps %s ms" %
              (browser.execute_script("return document.querySelectorAll('script.search-data').length"),
               render_ms, ", ".join("%.0f" % t for t in steps)))
        # The program page with the most procedures among the first 200.
        with open(os.path.join(large, "index.html"), encoding="utf-8") as f:
            pages = re.findall(r'"(prog-[a-z0-9_-]+\.html)"', f.read())[:200]
        biggest = max(pages, key=lambda p: os.path.getsize(os.path.join(large, p)))
        times = []
        for _ in range(3):
            browser.get("file://" + os.path.join(large, biggest))
            times.append(browser.execute_script(
                "var t = performance.timing; return t.loadEventEnd > 0 ? t.loadEventEnd - t.navigationStart : -1;"))
        console_errors("a large program page")
        print("large program page %s (%d bytes, %d procedures): renders in %s ms" %
              (biggest, os.path.getsize(os.path.join(large, biggest)),
               browser.execute_script("return document.querySelectorAll('table.procedures tbody tr').length"),
               ", ".join("%d" % t for t in times)))
finally:
    browser.quit()
    shutil.rmtree(profile, ignore_errors=True)

if failures:
    print("browser test: %d failures" % len(failures))
    sys.exit(1)
print("browser test passed; screenshots in " + artefacts)
