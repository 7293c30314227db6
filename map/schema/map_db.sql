-- The SQLite database vantrel-map writes with --db FILE: the programs of the
-- code base and what their faithful reading found, one row a fact, for
-- questions map.json answers only through a program. vantrel-map runs this
-- text as it stands to make the database, then fills it in one transaction.
--
-- Texts are UTF-8: names as written in the sources (a byte that does not
-- convert from CP932 is U+FFFD), paths as the map named them. A place in the
-- code is a pair: source_id, the file (a source or a copy member's file,
-- see sources) and line, 1-based. Every id is the row's place in its table
-- counted from 1 (programs: map.json's programs, in the same order).
-- Kinds, modes and forms are the words map.json uses. The indexes serve
-- the questions asked across programs: a program, member, file or table by
-- name, and who copies, calls, performs, opens or names it; a program's own
-- rows are few enough to scan.

-- Every file a program was read from: its source, and each member's file
-- its COPY statements read.
CREATE TABLE sources (
    id INTEGER PRIMARY KEY,
    path TEXT NOT NULL,
    kind TEXT NOT NULL             -- 'program' (a source of the run) or 'member'
);

-- Every program of every source; an unreadable source has one row, with
-- the reason in error and nothing in the other tables.
CREATE TABLE programs (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL,            -- PROGRAM-ID; '' when none was read
    source_id INTEGER NOT NULL REFERENCES sources(id),
    status TEXT NOT NULL,          -- 'read', 'unreadable' or 'stopped'
    error TEXT,                    -- unreadable or stopped: why
    parent_id INTEGER REFERENCES programs(id),  -- a nested program's container
    line INTEGER,                  -- its IDENTIFICATION DIVISION, in its source
    last_line INTEGER              -- its END PROGRAM, or the last line read
);
CREATE INDEX programs_by_name ON programs(name);

-- The PROCEDURE DIVISION's sections and paragraphs, in source order.
CREATE TABLE sections (
    id INTEGER PRIMARY KEY,
    program_id INTEGER NOT NULL REFERENCES programs(id),
    name TEXT NOT NULL,
    description TEXT NOT NULL,     -- the comment that describes it, '' when none
    declarative INTEGER NOT NULL,  -- 1: in DECLARATIVES
    source_id INTEGER NOT NULL REFERENCES sources(id),
    line INTEGER NOT NULL,         -- the header
    last_line INTEGER NOT NULL     -- its last token
);

CREATE TABLE paragraphs (
    id INTEGER PRIMARY KEY,
    program_id INTEGER NOT NULL REFERENCES programs(id),
    section_id INTEGER REFERENCES sections(id),  -- NULL outside any section
    name TEXT NOT NULL,
    description TEXT NOT NULL,
    declarative INTEGER NOT NULL,
    source_id INTEGER NOT NULL REFERENCES sources(id),
    line INTEGER NOT NULL,
    last_line INTEGER NOT NULL
);

-- Each procedure a statement reaches: a PERFORM (one row for every
-- procedure of a THRU range, with the range in first and last) or a GO TO.
CREATE TABLE performs (
    id INTEGER PRIMARY KEY,
    program_id INTEGER NOT NULL REFERENCES programs(id),
    procedure TEXT NOT NULL,       -- the section or paragraph reached
    how TEXT NOT NULL,             -- 'perform' or 'go-to'
    first TEXT,                    -- a THRU range: its first and last, else NULL
    last TEXT,
    from_procedure TEXT NOT NULL,  -- the procedure the statement stands in, '' before any
    source_id INTEGER NOT NULL REFERENCES sources(id),
    line INTEGER NOT NULL
);
CREATE INDEX performs_by_procedure ON performs(program_id, procedure);

-- Each program a CALL, CICS LINK or CICS XCTL may hand control to: a
-- literal's name, or each name its identifier may hold (one row a name),
-- or one row for an identifier whose names are not known (target NULL).
CREATE TABLE calls (
    id INTEGER PRIMARY KEY,
    program_id INTEGER NOT NULL REFERENCES programs(id),
    via TEXT NOT NULL,             -- 'call', 'cics-link' or 'cics-xctl'
    kind TEXT NOT NULL,            -- 'static', 'dynamic', 'cics-link', 'cics-xctl' or 'unresolved-dynamic'
    target TEXT,                   -- the name called
    identifier TEXT,               -- called through an identifier: its name
    callee_id INTEGER REFERENCES programs(id),  -- the program target names, NULL when none or several
    resolution TEXT NOT NULL,      -- 'program-id', 'base-name', 'ambiguous' or 'unresolved'
    from_procedure TEXT NOT NULL,
    source_id INTEGER NOT NULL REFERENCES sources(id),
    line INTEGER NOT NULL,         -- the statement
    name_source_id INTEGER REFERENCES sources(id),  -- an identifier's name: the VALUE or MOVE that gives it
    name_line INTEGER
);
CREATE INDEX calls_by_callee ON calls(callee_id);

-- Copy members: each member's file that was read, then each missing
-- member by its name as first written, in the order of the first COPY of it.
CREATE TABLE members (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL,            -- without quotes
    missing INTEGER NOT NULL,      -- 1: found in no copy library
    source_id INTEGER REFERENCES sources(id),  -- found: its file
    title TEXT                     -- found: the title of its first use, NULL when none
);
CREATE INDEX members_by_name ON members(name);

-- Every COPY statement, of the source and of the members it copies.
CREATE TABLE copies (
    id INTEGER PRIMARY KEY,
    program_id INTEGER NOT NULL REFERENCES programs(id),
    member_id INTEGER REFERENCES members(id),  -- NULL for a system member, and a cycle or a copy too deep that reached no file
    member TEXT NOT NULL,          -- as written, a literal's quotes removed
    library TEXT,                  -- OF or IN library, NULL when none
    depth INTEGER NOT NULL,        -- 1: copied by the source itself
    outcome TEXT NOT NULL,         -- 'read', 'missing', 'cycle', 'too-deep' or 'system' (SQLCA, SQLDA)
    source_id INTEGER NOT NULL REFERENCES sources(id),  -- where the COPY stands
    line INTEGER NOT NULL
);
CREATE INDEX copies_by_member ON copies(member_id);

-- Files by their ASSIGN name across programs (a word's letters compared
-- without regard to case, a literal exactly), as the map's file pages.
CREATE TABLE files (
    id INTEGER PRIMARY KEY,
    assign TEXT NOT NULL,
    literal INTEGER NOT NULL       -- 1: ASSIGN TO a literal
);
CREATE INDEX files_by_assign ON files(assign);

-- Each SELECT of a file and each OPEN, READ, WRITE, REWRITE or DELETE.
CREATE TABLE file_uses (
    id INTEGER PRIMARY KEY,
    program_id INTEGER NOT NULL REFERENCES programs(id),
    file_id INTEGER REFERENCES files(id),  -- NULL when the statement names no SELECT of the program
    select_name TEXT NOT NULL,     -- the file's name in the program, '' when a record names none
    verb TEXT NOT NULL,            -- 'select', 'open', 'read', 'write', 'rewrite' or 'delete'
    mode TEXT,                     -- open: 'input', 'output', 'i-o' or 'extend'
    record TEXT,                   -- the record a WRITE, REWRITE or READ names
    from_procedure TEXT,           -- NULL for a SELECT
    source_id INTEGER NOT NULL REFERENCES sources(id),
    line INTEGER NOT NULL
);
CREATE INDEX file_uses_by_file ON file_uses(file_id);

-- Tables EXEC SQL names, by schema and name compared without regard to
-- case of ASCII letters, spelled as first found.
CREATE TABLE sql_tables (
    id INTEGER PRIMARY KEY,
    schema_name TEXT,              -- NULL when the name is not qualified
    name TEXT NOT NULL
);
CREATE INDEX sql_tables_by_name ON sql_tables(name);

-- Each statement naming a table.
CREATE TABLE table_uses (
    id INTEGER PRIMARY KEY,
    program_id INTEGER NOT NULL REFERENCES programs(id),
    table_id INTEGER NOT NULL REFERENCES sql_tables(id),
    kind TEXT NOT NULL,            -- 'select', 'cursor', 'fetch', 'insert', 'update' or 'delete'
    cursor TEXT,                   -- cursor and fetch: the cursor's name
    from_procedure TEXT NOT NULL,
    source_id INTEGER NOT NULL REFERENCES sources(id),
    line INTEGER NOT NULL
);
CREATE INDEX table_uses_by_table ON table_uses(table_id);
