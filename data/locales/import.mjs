// Writes the locale name collections under data/locales/ from the person-name
// data of the @faker-js/faker package. Run by hand, never by the build; the
// output is committed so that neither the build nor CI needs npm or node.
//
//   npm install --prefix /tmp/faker --no-save @faker-js/faker@10.6.0
//   node data/locales/import.mjs /tmp/faker/node_modules/@faker-js/faker
//
// The same package version gives the same files, byte for byte: lists keep
// the package's order (first occurrence wins when a mend makes a duplicate),
// collections and locales are written in code order, and nothing depends on
// the clock or the machine. Every change made to the package's data is
// written to mends.tsv; PROVENANCE.md says why.
//
// Output, per collection (a folder named after the first locale code that
// has it): PART.SEX.txt for PART first, middle, last, prefix, suffix and SEX
// generic, female, male (one name a line, UTF-8, LF), and patterns.tsv (kind,
// sex, weight, pattern). locales.tsv maps every code to its collection, with
// the package's English title and endonym. Only files with names are written.

import fs from 'node:fs';
import path from 'node:path';
import url from 'node:url';

const PINNED = '10.6.0';
const here = path.dirname(url.fileURLToPath(import.meta.url));

const packageDir = process.argv[2];
if (!packageDir) {
    console.error('usage: node data/locales/import.mjs PATH/node_modules/@faker-js/faker');
    process.exit(2);
}
const manifest = JSON.parse(fs.readFileSync(path.join(packageDir, 'package.json'), 'utf8'));
if (manifest.name !== '@faker-js/faker' || manifest.version !== PINNED) {
    console.error(`expected @faker-js/faker ${PINNED}, found ${manifest.name} ${manifest.version}`);
    process.exit(2);
}
const faker = await import(url.pathToFileURL(path.join(packageDir, 'dist', 'index.js')).href);
const { allLocales } = faker;

const PARTS = [
    ['first', 'first_name'],
    ['middle', 'middle_name'],
    ['last', 'last_name'],
    ['prefix', 'prefix'],
    ['suffix', 'suffix'],
];
const SEXES = ['generic', 'female', 'male'];

const mends = [];
function mend(code, file, before, after, why) {
    mends.push([code, file, before, after, why]);
}

// One-off mends of single entries; each must still find its entry, so a newer
// package that fixed it makes the script stop here rather than drift.
const ENTRY_FIXES = [
    { code: 'en_AU_ocker', file: 'first.female', from: 'Mia+3', to: 'Mia', why: 'stray "+3" after the name' },
    { code: 'en_GH', file: 'first.female', from: 'COmfort', to: 'Comfort', why: 'second letter in capitals' },
    { code: 'nl', file: 'first.male', from: 'Ã\x96mer', to: 'Ömer', why: 'UTF-8 read as Latin-1' },
    { code: 'he', file: 'prefix.generic', from: "'פרופ", to: "פרופ'", why: 'the geresh of an abbreviation follows it' },
];

// The Greek female first names come without their accents (the male names and
// surnames have them). These are common names whose stress is not in doubt;
// each fix may only add the tonos, which the script checks.
const GREEK_ACCENTS = [
    'Αθανασία', 'Αικατερίνη', 'Αλεξάνδρα', 'Αναστασία', 'Άννα', 'Γεωργία', 'Δέσποινα', 'Δήμητρα', 'Ελένη',
    'Ευαγγελία', 'Ιωάννα', 'Κωνσταντίνα', 'Μαρία', 'Παναγιώτα', 'Παρασκευή', 'Σοφία', 'Σταυρούλα', 'Χριστίνα',
    'Χρυσούλα',
];
// Words of a name left in lower case where the rest of the list capitalises
// them (Le gall, Quintero de la cruz); particles stay as they are.
const LOWER_WORDS = [
    ['es_MX', 'last.generic', ['Kadar rodriguez', 'Kardache soto', 'Korta hernandez', 'Kranz sans', 'Krauel natera',
        'Quintero cruz', 'Quintero de la cruz']],
    ['fr', 'last.generic', ['Da silva', 'Le gall', 'Le roux']],
    ['fr_BE', 'last.generic', ['Da silva', 'Le gall', 'Le roux']],
    ['vi', 'first.female', ['Xuân xanh']],
];
const PARTICLES = new Set(['de', 'la', 'del', 'los', 'las', 'y']);
for (const [code, file, names] of LOWER_WORDS) {
    for (const from of names) {
        const to = from.split(' ').map((w, i) => (i === 0 || PARTICLES.has(w) ? w : w[0].toUpperCase() + w.slice(1))).join(' ');
        ENTRY_FIXES.push({ code, file, from, to, why: 'a word of the name in lower case' });
    }
}
const withoutTonos = (name) => name.normalize('NFD').replace(/\u0301/gu, '').normalize('NFC');
for (const to of GREEK_ACCENTS)
    ENTRY_FIXES.push({ code: 'el', file: 'first.female', from: withoutTonos(to), to, why: 'Greek name without its accent' });

// Per-locale letter fixes: Sorani Kurdish and Persian written with Arabic
// letters or with the old heh + zero-width non-joiner for the vowel ە; Hebrew
// acronyms with two gereshes for one gershayim; Croatian double surnames run
// together (BalogŠandor), which the rest of the list writes Adam Perl (58
// times) or Basar-Klapec (12): the more common space.
const LETTER_FIXES = {
    hr: [[/(?<=\p{Ll})(?=\p{Lu})/gu, ' ', 'double surname run together']],
    he: [[/׳׳/gu, '״', 'two gereshes for a gershayim']],
    fa: [[/ي/gu, 'ی', 'Arabic yeh for Persian yeh'], [/ك/gu, 'ک', 'Arabic kaf for Persian keheh']],
    ku_ckb: [
        [/ه\u200c/gu, 'ە', 'heh + zero-width non-joiner for the vowel ە'],
        [/ي/gu, 'ی', 'Arabic yeh for Kurdish yeh'],
        [/ك/gu, 'ک', 'Arabic kaf for Kurdish keheh'],
    ],
};

const INVISIBLE = '\\s\\u200b-\\u200f\\u2060\\ufeff';
const padded = new RegExp(`^[${INVISIBLE}]+|[${INVISIBLE}]+$`, 'gu');
const joinerBySpace = /\u200c(?=\s)|(?<=\s)\u200c/gu;

function clean(code, file, name, fixes = code) {
    let text = name.normalize('NFC');
    if (text !== name) mend(code, file, name, text, 'not in Unicode normal form C');
    for (const [re, to, why] of LETTER_FIXES[fixes] ?? []) {
        const fixed = text.replace(re, to);
        if (fixed !== text) mend(code, file, text, fixed, why);
        text = fixed;
    }
    const trimmed = text.replace(joinerBySpace, '').replace(padded, '').replace(/\s+/gu, ' ');
    if (trimmed !== text) mend(code, file, text, trimmed, 'whitespace or invisible characters at an edge or doubled');
    return trimmed;
}

// Names are letters, marks, spaces, apostrophes, hyphens and joiners; titles
// may also have dots. Anything else is a fault the script should not pass on.
const nameShape = /^[\p{L}\p{M}](?:[\p{L}\p{M}'‘’ʻ׳״\- \u200c\u200d]*[\p{L}\p{M}'’])?$/u;
const titleShape = /^[\p{L}\p{M}'"’.\-ªº ]+$/u;

function listOf(code, file, names, shape, fixes = code) {
    const out = [];
    const seen = new Set();
    for (const name of names) {
        if (typeof name !== 'string') throw new Error(`${code} ${file}: not a text: ${JSON.stringify(name)}`);
        const text = clean(code, file, name, fixes);
        if (text === '') {
            mend(code, file, name, '', 'empty entry dropped');
            continue;
        }
        if (!shape.test(text)) throw new Error(`${code} ${file}: unexpected characters in ${JSON.stringify(text)}`);
        if (seen.has(text)) {
            mend(code, file, text, '', 'duplicate dropped');
            continue;
        }
        seen.add(text);
        out.push(text);
    }
    return out;
}

// The locale module that defines an entry: faker merges a locale with its
// fallbacks one entry at a time, so the merged entry is one of theirs.
function originOf(key, value) {
    const owners = Object.keys(allLocales).filter((code) => allLocales[code].person?.[key] === value);
    if (owners.length === 0) throw new Error(`no origin for person.${key}`);
    return owners;
}

const byCode = {};
for (const [name, instance] of Object.entries(faker)) {
    if (name.startsWith('faker') && instance?.rawDefinitions?.metadata?.code) byCode[instance.rawDefinitions.metadata.code] = instance;
}

const skipped = [];
const locales = [];
for (const code of Object.keys(byCode).sort()) {
    const merged = byCode[code].rawDefinitions;
    const meta = merged.metadata;
    const person = merged.person ?? {};
    if (!meta.language) {
        skipped.push([code, 'no language: the package\'s shared base']);
        continue;
    }
    // An entry that only the fallback of another language fills (English
    // names for Bengali, English titles for Uzbek) is not this locale's.
    const own = (key) => {
        const value = person[key];
        if (value == null) return null;
        const owners = originOf(key, value);
        return owners.some((o) => allLocales[o].metadata.language === meta.language) ? value : null;
    };
    if (!own('first_name') || !own('last_name')) {
        skipped.push([code, 'no first or last names of its own language; faker falls back to English ones']);
        continue;
    }
    const lists = {};
    for (const [part, key] of PARTS) {
        let value = own(key);
        if (value == null) continue;
        // Fixes follow the data: fr_CA's names are fr's, mended the same way.
        const owners = [code, ...originOf(key, person[key])];
        const fixes = owners.find((c) => ENTRY_FIXES.some((f) => f.code === c) || c in LETTER_FIXES) ?? code;
        if (Array.isArray(value)) value = { generic: value };
        for (const sex of SEXES) {
            if (value[sex] == null) continue;
            const file = `${part}.${sex}`;
            const shape = part === 'prefix' || part === 'suffix' ? titleShape : nameShape;
            let names = value[sex];
            for (const fix of ENTRY_FIXES.filter((f) => f.code === fixes && f.file === file)) {
                const at = names.indexOf(fix.from);
                if (at < 0) throw new Error(`${code} ${file}: ${fix.from} no longer there`);
                names = names.with(at, fix.to);
                mend(code, file, fix.from, fix.to, fix.why);
            }
            const cleaned = listOf(code, file, names, shape, fixes);
            if (cleaned.length) lists[file] = cleaned;
        }
    }
    locales.push({ code, meta, person, own, lists });
}

// Polish surnames agree with the sex; the package has one list with the
// male forms (and two female ones mixed in), so it is split by the grammar's
// regular rule: -ski/-cki/-dzki and adjectival -y become -ska/-cka/-dzka/-a.
function polishFemale(name) {
    return /(ski|cki|dzki|y)$/u.test(name) ? name.slice(0, -1) + 'a' : name;
}
{
    const pl = locales.find((l) => l.code === 'pl');
    const generic = pl.lists['last.generic'];
    const maleForms = new Set(generic.map((n) => (polishFemale(n) !== n ? n : null)).filter(Boolean));
    const femaleOnly = new Set(generic.filter((n) => /a$/u.test(n) && [...maleForms].some((m) => polishFemale(m) === n)));
    const male = generic.filter((n) => !femaleOnly.has(n));
    for (const n of femaleOnly) mend('pl', 'last.generic', n, '', 'female form in the one list: kept in last.female only');
    const female = listOf('pl', 'last.female', male.map(polishFemale), nameShape);
    for (const [m, f] of male.map((n) => [n, polishFemale(n)])) if (m !== f) mend('pl', 'last.female', m, f, 'female form of a male surname');
    mend('pl', 'last', 'last.generic', 'last.female + last.male', 'surnames split by sex');
    delete pl.lists['last.generic'];
    pl.lists['last.female'] = female;
    pl.lists['last.male'] = male;
    pl.lastPatternsBySex = true;
}

// Name patterns in the program's own tokens. The full-name patterns use
// {{prefix}} {{firstName}} {{middleName}} {{lastName}} {{suffix}}; a surname
// pattern uses {{lastName}}, one entry of the surname list of its own sex.
const FULL_TOKENS = {
    'person.prefix': 'prefix',
    'person.firstName': 'firstName',
    'person.middleName': 'middleName',
    'person.lastName': 'lastName',
    'person.suffix': 'suffix',
};
const NEEDS = { prefix: 'prefix', firstName: 'first', middleName: 'middle', lastName: 'last', suffix: 'suffix' };

function fullPattern(code, text) {
    return text.replace(/\{\{([^}]*)\}\}/gu, (_, token) => {
        if (!(token in FULL_TOKENS)) throw new Error(`${code}: unknown token ${token} in ${text}`);
        return `{{${FULL_TOKENS[token]}}}`;
    });
}

function lastPattern(code, sex, text) {
    return text.replace(/\{\{([^}]*)\}\}/gu, (_, token) => {
        if (token !== `person.last_name.${sex}`) throw new Error(`${code}: ${token} in a ${sex} surname pattern`);
        return '{{lastName}}';
    });
}

function weighted(code, list) {
    if (!Array.isArray(list) || list.length === 0) throw new Error(`${code}: no patterns`);
    for (const { value, weight } of list) {
        if (typeof value !== 'string' || !Number.isInteger(weight) || weight <= 0)
            throw new Error(`${code}: bad pattern ${JSON.stringify({ value, weight })}`);
    }
    return list;
}

const hasPart = (lists, part) => SEXES.some((sex) => lists[`${part}.${sex}`]);

for (const locale of locales) {
    const { code, person, own, lists } = locale;
    const rows = [];
    let names = weighted(code, person.name).map(({ value, weight }) => [fullPattern(code, value), weight]);
    if (code === 'vi') {
        // Vietnamese puts the family name first: Nguyễn Anh Vũ.
        for (const [p] of names) mend(code, 'patterns', p, '{{lastName}} {{firstName}}', 'family name first');
        names = [['{{lastName}} {{firstName}}', 1]];
    }
    for (const [pattern, weight] of names) {
        const missing = [...pattern.matchAll(/\{\{(\w+)\}\}/gu)].map((m) => NEEDS[m[1]]).filter((part) => !hasPart(lists, part));
        if (missing.length) {
            mend(code, 'patterns', pattern, '', `needs ${missing.join(', ')}, which the locale has not`);
            continue;
        }
        rows.push(['name', 'generic', weight, pattern]);
    }
    if (!rows.length) throw new Error(`${code}: no full-name pattern left`);

    const sexes = SEXES.filter((sex) => lists[`last.${sex}`]);
    const sexed = sexes.includes('female') && sexes.includes('male');
    const ownLast = own('last_name_pattern');
    for (const sex of sexed ? ['female', 'male'] : ['generic']) {
        let list = ownLast?.[sex] ? weighted(code, ownLast[sex]).map(({ value, weight }) => [lastPattern(code, sex, value), weight]) : null;
        if (!list) {
            // The surname rules of another language (English double-barrelled
            // names for Thai) are not this one's: one surname.
            const source = person.last_name_pattern;
            if (source && !locale.lastPatternsBySex) mend(code, 'patterns', `last ${sex} from the fallback`, '{{lastName}}', 'surname patterns of another language');
            list = [['{{lastName}}', 1]];
        }
        for (const [pattern, weight] of list) rows.push(['last', sex, weight, pattern]);
    }
    locale.patterns = rows;
}

// Locales with the same lists and patterns share one collection.
function fingerprint(locale) {
    return JSON.stringify([Object.entries(locale.lists).sort(), locale.patterns]);
}
const collections = new Map();
for (const locale of locales) {
    const key = fingerprint(locale);
    if (!collections.has(key)) collections.set(key, locale);
    locale.collection = collections.get(key).code;
}

function writeText(file, text) {
    fs.mkdirSync(path.dirname(file), { recursive: true });
    fs.writeFileSync(file, text, 'utf8');
}
const tsvField = (value) => {
    const text = value;
    if (/[\t\n\r]/u.test(text)) throw new Error(`tab or line end in ${JSON.stringify(text)}`);
    return text;
};
const tsv = (rows) => rows.map((row) => row.map((v) => tsvField(v == null ? '' : String(v))).join('\t') + '\n').join('');

// Start clean so that a collection that went away leaves no folder behind.
for (const entry of fs.readdirSync(here, { withFileTypes: true })) {
    if (entry.isDirectory()) fs.rmSync(path.join(here, entry.name), { recursive: true });
}
let bytes = 0;
for (const locale of collections.values()) {
    const dir = path.join(here, locale.code);
    for (const [file, names] of Object.entries(locale.lists).sort()) {
        const text = names.join('\n') + '\n';
        writeText(path.join(dir, `${file}.txt`), text);
        bytes += Buffer.byteLength(text);
    }
    const text = tsv([['kind', 'sex', 'weight', 'pattern'], ...locale.patterns]);
    writeText(path.join(dir, 'patterns.tsv'), text);
    bytes += Buffer.byteLength(text);
}
writeText(
    path.join(here, 'locales.tsv'),
    tsv([
        ['code', 'collection', 'title', 'endonym', 'language', 'country', 'variant', 'script', 'direction'],
        ...locales.map(({ code, collection, meta }) => [
            code, collection, meta.title, meta.endonym, meta.language, meta.country, meta.variant, meta.script, meta.dir,
        ]),
    ]),
);
writeText(path.join(here, 'skipped.tsv'), tsv([['code', 'why'], ...skipped]));
writeText(path.join(here, 'mends.tsv'), tsv([['code', 'file', 'before', 'after', 'why'], ...mends]));
fs.copyFileSync(path.join(packageDir, 'LICENSE'), path.join(here, 'LICENSE'));

console.log(`${locales.length} locales in ${collections.size} collections, ${skipped.length} skipped, ` +
    `${mends.length} mends, ${bytes} bytes of names and patterns`);
