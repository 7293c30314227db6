#!/usr/bin/env python3
"""Generate a synthetic COBOL code base for timing vantrel.

The code base looks like the sources of a Japanese COBOL shop: fixed reference
format with sequence numbers in columns 1-6, CP932 (Shift-JIS) comment boxes,
the four divisions, FILE / WORKING-STORAGE / LINKAGE sections, many procedure
sections with a comment description in front (some with a "G" comment right
after the header), PERFORM (also inline PERFORM UNTIL / VARYING / WITH TEST),
CALL and COPY statements, and a copy library whose members carry a title in
their first comment lines. Every line ends in CR LF.

Layout of the output directory:
    SRC/<name>.CBL      the programs
    COPYLIB/<name>.CPY  the copy library (use -COUT/COPYLIB/)
    MANIFEST.txt        parameters, file counts and bytes

The result depends only on --seed, --size and --file-size. Each program keeps
fewer distinct PERFORM/CALL edges and descriptions than vantrel's tables hold,
so every program is processed to its end.

Standard library only.
"""

import argparse
import os
import random
import sys

# Table limits of vantrel: 900 PERFORM-table entries (one is the root) and
# 500 descriptions. Stay well below them.
MAX_EDGES = 800
MAX_DESCS = 440
MAX_SECTIONS = 210

SYSTEMS = [
    ("HAN", "販売管理システム"),
    ("ZAI", "在庫管理システム"),
    ("KYU", "給与計算システム"),
    ("KAI", "会計システム"),
    ("JUC", "受注管理システム"),
    ("SEI", "請求管理システム"),
    ("KOB", "購買管理システム"),
    ("JIN", "人事管理システム"),
]

NOUNS = [
    "得意先", "売上", "在庫", "受注", "発注", "仕入", "請求", "入金", "商品",
    "社員", "部門", "勘定科目", "仕訳", "伝票", "明細", "台帳", "残高", "単価",
    "数量", "金額", "消費税", "締日", "支払", "振込", "口座", "倉庫", "出荷",
    "入荷", "返品", "値引", "マスタ", "トランザクション", "ワーク", "ソート",
    "一覧表", "集計表", "日報", "月報", "帳票", "見出し", "合計", "小計",
    "エラーリスト", "チェックリスト", "コード", "区分", "日付", "年月",
]

VERBS = [
    "読込", "書出", "更新", "追加", "削除", "編集", "集計", "チェック", "変換",
    "照合", "検索", "出力", "印刷", "計算", "設定", "初期化", "退避", "復元",
    "比較", "判定", "展開", "作成", "登録", "取得", "ソート", "マッチング",
]

PHRASES = [
    "{n}を{v}する",
    "{n}{v}処理",
    "{n}の{v}を行う",
    "{n}ファイルを{v}する",
    "{n}と{n2}を{v}する",
    "{n}{v}（{n2}単位）",
    "{n}が存在しない場合は{n2}を{v}する",
    "ｴﾗｰ時は{n}を{v}する",
]

HISTORY = [
    "新規作成", "{n}追加対応", "{n}桁数変更", "消費税率改定対応",
    "{n}チェック追加", "障害対応（{n}）", "元号改正対応", "性能改善",
]

AUTHORS = ["ヤマダ", "スズキ", "タナカ", "サトウ", "ワタナベ", "イトウ",
           "ナカムラ", "コバヤシ", "カトウ", "ヨシダ"]

SECTION_SUFFIX = ["INIT", "READ", "WRITE", "EDIT", "CHECK", "CALC", "UPDATE",
                  "MATCH", "PRINT", "SORT", "TOTAL", "SEARCH", "CONV", "SET",
                  "MOVE", "ERROR", "HEAD", "DETAIL", "CLOSE", "OPEN"]

FILE_NAMES = ["IN-FILE", "OUT-FILE", "MST-FILE", "TRN-FILE", "PRT-FILE",
              "WRK-FILE", "ERR-FILE", "SRT-FILE"]


def jp_phrase(rng):
    n, n2 = rng.sample(NOUNS, 2)
    return rng.choice(PHRASES).format(n=n, n2=n2, v=rng.choice(VERBS))


def jp_width(text):
    """Columns (= CP932 bytes) that a text takes."""
    return len(text.encode("cp932"))


class Program:
    """Lines of one source, numbered in the sequence area, CR LF at the end."""

    def __init__(self, rng, numbered=True):
        self.rng = rng
        self.numbered = numbered
        self.lines = []
        self.seq = 0
        self.step = rng.choice((10, 100, 100, 100))
        self.nbytes = 0

    def _emit(self, indicator, text):
        self.seq += self.step
        seq = "%06d" % (self.seq % 1000000) if self.numbered else "      "
        line = seq + indicator + text
        self.lines.append(line)
        self.nbytes += (len(line) if line.isascii() else jp_width(line)) + 2

    def code(self, text, indent=4):
        """A code line whose text begins in area B (column 8 + indent)."""
        self._emit(" ", " " * indent + text)

    def header(self, text):
        """A code line that begins in area A (column 8)."""
        self._emit(" ", text)

    def comment(self, text):
        self._emit("*", text)

    def blank(self):
        self.seq += self.step
        if self.numbered:
            self.lines.append("%06d" % (self.seq % 1000000))
        else:
            self.lines.append("")

    def box(self, texts, style=None):
        """A comment box: rules and framed lines from column 7 to column 72."""
        style = style or self.rng.choice(("*", "=", "-", "full"))
        if style == "full":
            rule, left, right = "＊" * 32, "＊　", "＊"
        else:
            rule, left, right = style * 65, style + "  ", style
        self.comment(rule)
        for t in texts:
            pad = 65 - jp_width(left) - jp_width(t) - jp_width(right)
            self.comment(left + t + " " * max(pad, 1) + right)
        self.comment(rule)

    def encode(self):
        return ("\r\n".join(self.lines) + "\r\n").encode("cp932")


def make_member(rng, name, index):
    """A copy library member: a record layout with a title comment."""
    m = Program(rng, numbered=rng.random() < 0.8)
    n = rng.choice(NOUNS)
    kind = rng.random()
    if kind < 0.05:
        # No title: only framing and a page eject.
        m.comment("*" * 60)
        m.comment("EJECT")
    elif kind < 0.15:
        m.comment("(注) " + n + "レコード定義")
    elif kind < 0.25:
        m.comment("*" * 60)
        m.comment("  " + n + "レコード  " + name)
        m.comment("*" * 60)
    else:
        m.box([n + "レコード定義", "レコード長：" + str(rng.choice((80, 128, 256, 512))) + "バイト"])
    prefix = "M%04d" % index
    fields = rng.randint(6, 40)
    m.code("05  %s-KEY." % prefix, 4)
    m.code("10  %s-CODE       PIC X(08)." % prefix, 8)
    m.code("10  %s-SUB        PIC 9(04)." % prefix, 8)
    for i in range(fields):
        r = rng.random()
        if r < 0.15:
            m.comment(" " + jp_phrase(rng))
        if r < 0.5:
            m.code("05  %s-F%03d      PIC X(%02d)." % (prefix, i, rng.randint(1, 40)), 4)
        elif r < 0.8:
            m.code("05  %s-F%03d      PIC S9(%d)V99 COMP-3." % (prefix, i, rng.randint(3, 11)), 4)
        else:
            m.code("05  %s-F%03d      PIC N(%02d)." % (prefix, i, rng.randint(2, 20)), 4)
            m.code("88  %s-F%03d-ON   VALUE '1'." % (prefix, i), 8)
    m.code("05  FILLER          PIC X(%02d)." % rng.randint(1, 30), 4)
    return m.encode()


def sec_name(num, suffix):
    return "S%04d-%s" % (num, suffix)


ERROR_SECTION = "S9900-ERROR"


def make_program(rng, prog_id, system, target_bytes, members, missing_rate):
    """One program of about target_bytes bytes."""
    # No identification area in columns 73-80: under the default target
    # it would be part of every comment and statement text.
    p = Program(rng, numbered=rng.random() < 0.9)
    edges = set()          # distinct (caller, callee) pairs; the root entry comes on top
    descs = [0]            # descriptions recorded
    sys_name = system[1]
    title = jp_phrase(rng)

    # Head comment box and IDENTIFICATION DIVISION.
    head = ["システム名　：" + sys_name,
            "プログラム名：" + title,
            "プログラムID：" + prog_id,
            "作成者　　　：" + rng.choice(AUTHORS),
            "作成日　　　：%04d/%02d/%02d" % (rng.randint(1988, 2020), rng.randint(1, 12), rng.randint(1, 28))]
    p.box(head)
    if rng.random() < 0.5:
        hist = ["変更履歴"]
        for _ in range(rng.randint(1, 6)):
            n = rng.choice(NOUNS)
            hist.append("%04d/%02d/%02d  %s  %s" % (rng.randint(1990, 2024), rng.randint(1, 12),
                                                   rng.randint(1, 28), rng.choice(AUTHORS),
                                                   rng.choice(HISTORY).format(n=n)))
        p.box(hist, style="-")
    if rng.random() < 0.2:
        # A block that the document shows verbatim.
        p.comment("@ 処理概要")
        for _ in range(rng.randint(1, 4)):
            p.comment("@   " + jp_phrase(rng))
        p.comment("@END")
    p.header("IDENTIFICATION DIVISION.")
    p.header("PROGRAM-ID.    %s." % prog_id)
    p.header("AUTHOR.        %s." % rng.choice(AUTHORS))
    p.header("DATE-WRITTEN.  %04d-%02d-%02d." % (rng.randint(1988, 2020), rng.randint(1, 12), rng.randint(1, 28)))
    p.blank()

    # ENVIRONMENT DIVISION.
    files = rng.sample(FILE_NAMES, rng.randint(1, 5))
    p.header("ENVIRONMENT DIVISION.")
    p.header("CONFIGURATION SECTION.")
    p.header("SOURCE-COMPUTER.   HOST-SYS.")
    p.header("OBJECT-COMPUTER.   HOST-SYS.")
    p.header("SPECIAL-NAMES.")
    p.code("DECIMAL-POINT IS COMMA.", 4) if rng.random() < 0.05 else p.code("CONSOLE IS CONS.", 4)
    p.header("INPUT-OUTPUT SECTION.")
    p.header("FILE-CONTROL.")
    for f in files:
        p.code("SELECT %s ASSIGN TO %s" % (f, f.replace("-FILE", "F%02d" % rng.randint(1, 99))), 4)
        p.code("ORGANIZATION IS %s" % rng.choice(("SEQUENTIAL", "LINE SEQUENTIAL", "INDEXED")), 8)
        p.code("FILE STATUS IS WK-FS-%s." % f[:3], 8)
    p.blank()

    def copy_stmt(indent=4):
        if members and rng.random() >= missing_rate:
            name = rng.choice(members)
        else:
            name = "NOCPY%03d" % rng.randint(0, 999)
        form = rng.random()
        if form < 0.08:
            p.code("COPY '%s'." % name, indent)
        elif form < 0.12:
            p.code("COPY %s REPLACING ==:PFX:== BY ==WK==." % name, indent)
        else:
            p.code("COPY %s." % name, indent)

    # DATA DIVISION: FILE, WORKING-STORAGE and LINKAGE sections.
    p.header("DATA DIVISION.")
    p.header("FILE SECTION.")
    for f in files:
        p.header("FD  %s" % f)
        p.code("RECORD CONTAINS %d CHARACTERS." % rng.choice((80, 128, 256)), 4)
        p.header("01  %s-REC." % f[:3])
        if rng.random() < 0.6:
            copy_stmt(4)
        else:
            for i in range(rng.randint(2, 8)):
                p.code("05  %s-R%02d         PIC X(%02d)." % (f[:3], i, rng.randint(1, 30)), 4)
    p.blank()
    p.header("WORKING-STORAGE SECTION.")
    p.comment(" 作業領域")
    p.header("01  WK-AREA.")
    p.code("03  WK-EOF             PIC 9(01) VALUE 0.", 4)
    p.code("03  WK-CNT             PIC 9(07) COMP-3 VALUE ZERO.", 4)
    p.code("03  WK-IDX             PIC 9(04) COMP.", 4)
    p.code("03  WK-PGM             PIC X(08) VALUE 'SUB%05d'." % rng.randint(0, 99999), 4)
    for f in files:
        p.code("03  WK-FS-%s          PIC X(02)." % f[:3], 4)
    for _ in range(rng.randint(1, 4)):
        copy_stmt(4)
    ws_fields = max(10, min(400, target_bytes // 400))
    for i in range(rng.randint(ws_fields // 2, ws_fields)):
        r = rng.random()
        if r < 0.08:
            p.comment(" " + jp_phrase(rng))
        if r < 0.04:
            p.header("01  WK-TBL%03d." % i)
            p.code("03  WK-TBL%03d-E OCCURS %d TIMES." % (i, rng.randint(2, 99)), 4)
            p.code("05  WK-TBL%03d-V  PIC X(%02d)." % (i, rng.randint(1, 20)), 8)
        elif r < 0.5:
            p.code("03  WK-F%04d          PIC X(%02d) VALUE SPACE." % (i, rng.randint(1, 40)), 4)
        elif r < 0.85:
            p.code("03  WK-N%04d          PIC S9(%02d) COMP-3 VALUE ZERO." % (i, rng.randint(1, 15)), 4)
        else:
            p.code("03  WK-M%04d          PIC X(%02d) VALUE '%s'." %
                   (i, 20, rng.choice(("ERROR", "OK", "END", "SECTION END")).ljust(5)), 4)
    p.header("LINKAGE SECTION.")
    p.header("01  LK-PARM.")
    p.code("03  LK-RC              PIC S9(04) COMP.", 4)
    p.code("03  LK-DATE            PIC X(08).", 4)
    p.blank()

    # Plan the procedure sections.
    body_budget = max(2000, target_bytes - p.nbytes)
    nsec = max(3, min(MAX_SECTIONS, body_budget // rng.randint(1500, 3500)))
    suffixes = [rng.choice(SECTION_SUFFIX) for _ in range(nsec)]
    names = [sec_name((i + 1) * 10, suffixes[i]) for i in range(nsec)]
    names[0] = "S0000-MAIN"
    error_sec = names[-1] = ERROR_SECTION
    # Some sections are never performed: dead code for the unused chapter.
    dead = set(i for i in range(2, nsec - 1) if rng.random() < 0.04)

    # The subprograms that this program calls.
    subprograms = ["SUB%05d" % rng.randint(0, 2999) for _ in range(rng.randint(2, 4 + nsec // 4))]

    p.header("PROCEDURE DIVISION USING LK-PARM.")

    def add_edge(caller, callee):
        if (caller, callee) in edges:
            return True
        if len(edges) >= MAX_EDGES:
            return False
        edges.add((caller, callee))
        return True

    def describe(sec_name_):
        """Comment in front of a section header."""
        if descs[0] >= MAX_DESCS - 2:
            return
        r = rng.random()
        text = jp_phrase(rng)
        if r < 0.45:
            p.box([text], style=rng.choice(("*", "=", "-", "full")))
        elif r < 0.8:
            p.comment("*" * 64)
            p.comment(" " + text)
            p.comment("*" * 64)
        elif r < 0.95:
            p.comment(" " + sec_name_ + "  " + text)
        else:
            p.comment("(%s) %s" % (rng.choice(("注", "新規", "変更")), text))
        descs[0] += 1

    # The first section is absorbed into the root: its PERFORMs are the
    # root's children.
    for si in range(nsec):
        name = names[si]
        caller = prog_id if si == 0 else name
        # Share what is left of the program's size among the sections left.
        start = p.nbytes
        per_section = (target_bytes - start) // (nsec - si)
        p.blank()
        if rng.random() < 0.03:
            p._emit("/", "")
        describe(name)
        p.header("%s SECTION." % name)
        if si > 0 and rng.random() < 0.35 and descs[0] < MAX_DESCS - 1:
            p.comment("G" + rng.choice(("", " ")) + jp_phrase(rng))
            descs[0] += 1
        para = 0
        p.header("%s-START." % name[:5])
        # Candidates for PERFORM: the next sections, so the tree is deep
        # and most sections are reached.
        children = [j for j in range(si + 1, min(nsec, si + 1 + rng.randint(1, 4))) if j not in dead]
        if si == 0:
            children = [j for j in range(1, nsec) if j not in dead and rng.random() < 0.6] or [1]
            children = children[:40]
        first = True
        while first or children or p.nbytes - start < per_section:
            first = False
            # Past the budget only the pending PERFORMs are written.
            r = 0.0 if children and p.nbytes - start >= per_section else rng.random()
            if r < 0.20 and children:
                j = children.pop(0)
                callee = names[j]
                if add_edge(caller, callee):
                    form = rng.random()
                    if form < 0.6:
                        p.code("PERFORM %s." % callee)
                    elif form < 0.8:
                        p.code("PERFORM %s" % callee)
                        p.code("UNTIL WK-EOF = 1.", 11)
                    elif form < 0.9:
                        p.code("PERFORM %s THRU %s-EXIT." % (callee, callee[:5]))
                    else:
                        p.code("IF WK-CNT > ZERO")
                        p.code("PERFORM %s" % callee, 7)
                        p.code("END-IF.")
                else:
                    p.code("MOVE ZERO TO WK-CNT.")
            elif r < 0.27:
                # Inline PERFORM.
                form = rng.random()
                if form < 0.4:
                    p.code("PERFORM UNTIL WK-EOF = 1")
                elif form < 0.75:
                    p.code("PERFORM VARYING WK-IDX FROM 1 BY 1")
                    p.code("UNTIL WK-IDX > %d" % rng.randint(2, 99), 11)
                else:
                    p.code("PERFORM WITH TEST AFTER")
                    p.code("UNTIL WK-CNT > %d" % rng.randint(2, 999), 11)
                for _ in range(rng.randint(1, 5)):
                    p.code("ADD 1 TO WK-N%04d" % rng.randint(0, 999), 7)
                if rng.random() < 0.3 and name != error_sec and add_edge(caller, error_sec):
                    p.code("PERFORM %s" % error_sec, 7)
                p.code("END-PERFORM.")
            elif r < 0.31:
                if rng.random() < 0.7:
                    callee = rng.choice(subprograms)
                    if add_edge(caller, "['%s']" % callee):
                        p.code("CALL '%s' USING LK-PARM" % callee)
                        p.code("WK-AREA.", 19)
                else:
                    if add_edge(caller, "[WK-PGM]"):
                        p.code("CALL WK-PGM USING WK-AREA.")
            elif r < 0.33 and name != error_sec and add_edge(caller, error_sec):
                p.code("IF WK-FS-%s NOT = '00'" % rng.choice(files)[:3])
                p.code("MOVE '%s' TO WK-M0001" % rng.choice(suffixes), 7)
                p.code("PERFORM %s" % error_sec, 7)
                p.code("END-IF.")
            elif r < 0.355:
                p.comment(" " + jp_phrase(rng))
            elif r < 0.36:
                p._emit("D", "    DISPLAY 'TRACE %s' WK-CNT." % name)
            elif r < 0.37:
                # A paragraph name and a PERFORM of a paragraph.
                para += 1
                p.header("%s-P%02d." % (name[:5], para))
                if add_edge(caller, "%s-P%02d" % (name[:5], para)):
                    p.code("PERFORM %s-P%02d" % (name[:5], para))
                    p.code("VARYING WK-IDX FROM 1 BY 1 UNTIL WK-IDX > 9.", 11)
            elif r < 0.375 and members:
                copy_stmt(4)
            elif r < 0.50:
                p.code("MOVE WK-F%04d TO WK-F%04d." % (rng.randint(0, 999), rng.randint(0, 999)))
            elif r < 0.60:
                p.code("IF WK-N%04d > ZERO" % rng.randint(0, 999))
                p.code("COMPUTE WK-N%04d = WK-N%04d * %d" % (rng.randint(0, 999), rng.randint(0, 999),
                                                            rng.randint(2, 99)), 7)
                p.code("ELSE")
                p.code("MOVE SPACE TO WK-F%04d" % rng.randint(0, 999), 7)
                p.code("END-IF.")
            elif r < 0.68:
                p.code("EVALUATE WK-F%04d" % rng.randint(0, 999))
                for k in range(rng.randint(2, 4)):
                    p.code("WHEN '%d'" % k)
                    p.code("MOVE %d TO WK-CNT" % k, 7)
                p.code("WHEN OTHER")
                p.code("CONTINUE", 7)
                p.code("END-EVALUATE.")
            elif r < 0.74:
                f = rng.choice(files)
                p.code("READ %s" % f)
                p.code("AT END MOVE 1 TO WK-EOF", 7)
                p.code("END-READ.")
            elif r < 0.80:
                f = rng.choice(files)
                p.code("WRITE %s-REC." % f[:3])
            elif r < 0.84:
                p.code("DISPLAY '%s' WK-CNT UPON CONS." % name)
            elif r < 0.90:
                p.code("STRING WK-F%04d DELIMITED BY SPACE" % rng.randint(0, 999))
                p.code("WK-F%04d DELIMITED BY SIZE" % rng.randint(0, 999), 7)
                p.code("INTO WK-F%04d." % rng.randint(0, 999), 7)
            else:
                p.code("ADD WK-N%04d TO WK-N%04d." % (rng.randint(0, 999), rng.randint(0, 999)))
        if si == 0:
            p.code("MOVE ZERO TO LK-RC.")
            p.code("GOBACK.")
        p.header("%s-EXIT." % name[:5])
        p.code("EXIT.")
    return p.encode(), len(edges)


def check_tree(root):
    """Check that every file under root is CP932 text in fixed format with
    CR LF line ends. Returns a list of problems (empty when all is well)."""
    problems = []
    nfiles = 0
    for dirpath, _, filenames in os.walk(root):
        for fn in sorted(filenames):
            if not fn.endswith((".CBL", ".CPY")):
                continue
            nfiles += 1
            path = os.path.join(dirpath, fn)
            with open(path, "rb") as f:
                data = f.read()
            try:
                data.decode("cp932")
            except UnicodeDecodeError as e:
                problems.append("%s: not CP932 at byte %d" % (path, e.start))
                continue
            if not data.endswith(b"\r\n"):
                problems.append("%s: last line does not end in CR LF" % path)
            body = data[:-2].split(b"\r\n")
            for n, line in enumerate(body, 1):
                where = "%s:%d" % (path, n)
                if b"\r" in line or b"\n" in line:
                    problems.append(where + ": bare CR or LF")
                elif len(line) > 80:
                    problems.append(where + ": longer than 80 columns")
                elif len(line) > 0 and not (line[:6].isdigit() or line[:6].strip() == b""):
                    problems.append(where + ": sequence area is not a number")
                elif len(line) > 6 and line[6:7] not in (b" ", b"*", b"/", b"D"):
                    problems.append(where + ": unexpected indicator %r" % line[6:7])
                elif line.endswith(b" SECTION.") and line[7:8] == b" ":
                    problems.append(where + ": section header not in column 8")
                if len(problems) > 20:
                    return problems
    if nfiles == 0:
        problems.append("%s: no .CBL or .CPY files" % root)
    return problems


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--out", required=True, help="output directory")
    ap.add_argument("--size", type=int, default=0, help="total bytes of programs and members")
    ap.add_argument("--file-size", type=int, default=20000, help="approximate bytes per program")
    ap.add_argument("--programs", type=int, default=0,
                    help="make exactly this many programs (then --size is not needed)")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--members", type=int, default=0,
                    help="copy library members (default: from the number of programs)")
    ap.add_argument("--check", action="store_true",
                    help="only check the code base in --out (encoding, line ends, columns)")
    args = ap.parse_args(argv)

    if args.check:
        problems = check_tree(args.out)
        for pr in problems:
            print(pr, file=sys.stderr)
        print("check %s: %s" % (args.out, "ok" if not problems else "%d problem(s)" % len(problems)))
        return 1 if problems else 0

    if (args.size <= 0 and args.programs <= 0) or args.file_size < 2000:
        ap.error("give --size or --programs, and a --file-size of at least 2000")
    if args.programs > 0:
        args.size = args.programs * args.file_size

    src_dir = os.path.join(args.out, "SRC")
    lib_dir = os.path.join(args.out, "COPYLIB")
    os.makedirs(src_dir, exist_ok=True)
    os.makedirs(lib_dir, exist_ok=True)

    est_programs = max(1, -(-args.size // args.file_size))
    nmembers = args.members or max(10, min(2000, est_programs // 10))
    base = random.Random("vantrel-bench:%d" % args.seed)

    total = 0
    members = []
    for i in range(nmembers):
        sys_code = SYSTEMS[i % len(SYSTEMS)][0]
        name = "%sR%04d" % (sys_code, i)
        data = make_member(random.Random("m:%d:%d" % (args.seed, i)), name, i)
        with open(os.path.join(lib_dir, name + ".CPY"), "wb") as f:
            f.write(data)
        members.append(name)
        total += len(data)

    nprog = 0
    max_edges = 0
    src_bytes = 0
    while (nprog < args.programs) if args.programs > 0 else (total < args.size):
        rng = random.Random("p:%d:%d" % (args.seed, nprog))
        system = SYSTEMS[base.randrange(len(SYSTEMS))]
        prog_id = "%s%05d" % (system[0], nprog)
        target = int(args.file_size * rng.uniform(0.5, 1.5))
        # Each program copies members of its own system most of the time.
        own = [m for m in members[:400] if m.startswith(system[0])] or members
        pool = own if rng.random() < 0.8 else members
        data, nedges = make_program(rng, prog_id, system, target, pool, 0.02)
        with open(os.path.join(src_dir, prog_id + ".CBL"), "wb") as f:
            f.write(data)
        total += len(data)
        src_bytes += len(data)
        max_edges = max(max_edges, nedges)
        nprog += 1

    with open(os.path.join(args.out, "MANIFEST.txt"), "w") as f:
        f.write("seed=%d\nsize=%d\nfile_size=%d\nprograms=%d\nmembers=%d\n"
                "program_bytes=%d\ntotal_bytes=%d\nmax_edges=%d\n"
                % (args.seed, args.size, args.file_size, nprog, nmembers, src_bytes, total, max_edges))
    print("generated %d programs (%d bytes) and %d members in %s (total %d bytes)"
          % (nprog, src_bytes, nmembers, args.out, total))
    return 0


if __name__ == "__main__":
    sys.exit(main())
