#!/usr/bin/env python3
"""Reads every payload text that payload_cases writes back with a reader of
its format and compares each field with the value that was passed.

vCard and the calendar event go through vobject; the URI schemes through URI
percent-decoding (form decoding for query values); MECARD, MEBKM and WIFI by
their backslash rule; SMTP, smsto and mmsto by splitting at the first colons.
Usage: payload_readers_test.py PAYLOAD_CASES_EXECUTABLE
"""
import json
import subprocess
import sys
import urllib.parse

import vobject

# TN is no property vobject knows: read it as the text value it is.
vobject.vcard.VCard3_0.knownChildren.setdefault('TN', (0, None, None))
vobject.base.registerBehavior(vobject.vcard.VCardTextBehavior, 'TN')

FULL_WIDTH_COLON = '\uff1a'
failures = []


def one_line_end(text):
    """vCard and iCalendar have one line end, written \\n: CR LF and CR come
    back as LF."""
    return text.replace('\r\n', '\n').replace('\r', '\n')


def check(case, field, got, want):
    if case['format'] in ('vcard', 'vevent'):
        want = one_line_end(want)
    if got != want:
        failures.append('%s %s: read %r, passed %r\n  text %r'
                        % (case['format'], field, got, want, case['text']))


def split_unescaped(text, separator):
    """Splits at separators not preceded by a backslash; keeps the escapes."""
    parts, current, i = [], '', 0
    while i < len(text):
        c = text[i]
        if c == '\\' and i + 1 < len(text):
            current += text[i:i + 2]
            i += 2
            continue
        if c == separator:
            parts.append(current)
            current = ''
        else:
            current += c
        i += 1
    parts.append(current)
    return parts


def unescape(text):
    out, i = '', 0
    while i < len(text):
        if text[i] == '\\' and i + 1 < len(text):
            out += text[i + 1]
            i += 2
        else:
            out += text[i]
            i += 1
    return out


def backslash_fields(text, prefix):
    """MECARD, MEBKM, WIFI: KEY:value; fields, a backslash escapes the next
    character; the record ends with an empty field."""
    assert text.startswith(prefix), text
    fields = {}
    for part in split_unescaped(text[len(prefix):], ';'):
        if not part:
            continue
        key, _, value = part.partition(':')
        fields.setdefault(key, value)
    return fields


def colon_split(text, prefix, count):
    """SMTP and SMS readers: the first count-1 colons separate the fields,
    the last field takes the rest; nothing is unescaped."""
    assert text.startswith(prefix), text
    parts = text[len(prefix):].split(':', count - 1)
    return parts + [''] * (count - len(parts))


def no_colons(value):
    return value.replace(':', FULL_WIDTH_COLON)


def read_vcard(case):
    f = case['fields']
    card = vobject.readOne(case['text'])
    check(case, 'N family', card.n.value.family, f['family'])
    check(case, 'N given', card.n.value.given, f['given'])
    check(case, 'FN', card.fn.value, ' '.join(v for v in (f['given'], f['family']) if v))
    by_key = {}
    for child in card.getChildren():
        types = ','.join(child.params.get('TYPE', []))
        key = child.name + (';' + types.replace('INTERNET,', '') if types else '')
        by_key.setdefault(key, child)
    for key, want in f.items():
        if key in ('family', 'given'):
            continue
        name = key.split(';')[0]
        child = by_key.get(key) or by_key.get(name)
        if child is None:
            failures.append('vcard: no %s line in %r' % (key, case['text']))
            continue
        value = child.value
        if name == 'ADR':
            value = value.box
        elif name == 'ORG':
            value = ';'.join(value)
        check(case, key, value, want)


def read_vevent(case):
    event = vobject.readOne(case['text'])
    for key in ('SUMMARY', 'LOCATION', 'DESCRIPTION'):
        check(case, key, event.contents[key.lower()][0].value, case['fields'][key])
    check(case, 'DTSTART', event.dtstart.value.strftime('%Y%m%dT%H%M%S'),
          case['fields']['DTSTART'])


def read(case):
    fmt, text, f = case['format'], case['text'], case['fields']
    if fmt in ('mailto', 'tel', 'youtube'):
        scheme = {'mailto': 'mailto:', 'tel': 'tel:', 'youtube': 'youtube://'}[fmt]
        assert text.startswith(scheme)
        rest = text[len(scheme):]
        # Nothing that would end the part or start a query or fragment.
        for c in '?# \n\r"\\':
            check(case, 'raw %r' % c, c in rest, False)
        check(case, list(f)[0], urllib.parse.unquote(rest, errors='strict'), list(f.values())[0])
    elif fmt in ('market-details', 'market-search'):
        query = urllib.parse.urlsplit(text).query
        parsed = urllib.parse.parse_qs(query, keep_blank_values=True, errors='strict')
        key = list(f)[0]
        check(case, key, parsed.get(key), [f[key]])
    elif fmt == 'smtp':
        to, subject, body = colon_split(text, 'SMTP:', 3)
        check(case, 'to', to, no_colons(f['to']))
        check(case, 'subject', subject, no_colons(f.get('subject', '')))
        check(case, 'body', body, f['body'])
    elif fmt in ('smsto', 'mmsto'):
        number, message = colon_split(text, fmt + ':', 2)
        check(case, 'number', number, no_colons(f['number']))
        check(case, 'message', message, f['message'])
    elif fmt in ('mebkm', 'wifi', 'mecard'):
        prefix = {'mebkm': 'MEBKM:', 'wifi': 'WIFI:', 'mecard': 'MECARD:'}[fmt]
        check(case, 'end', text.endswith(';;'), True)
        fields = backslash_fields(text, prefix)
        for key, want in f.items():
            raw = fields.get(key)
            if key == 'N':
                got = ','.join(unescape(p) for p in split_unescaped(raw, ','))
                # The two name parts, separated by the one unescaped comma.
                check(case, 'N parts', len(split_unescaped(raw, ',')), 2)
            elif key == 'H':
                got = 'true' if raw == 'True' else raw
            else:
                got = None if raw is None else unescape(raw)
            check(case, key, got, want)
    elif fmt == 'vcard':
        read_vcard(case)
    elif fmt == 'vevent':
        read_vevent(case)
    else:
        failures.append('unknown format %s' % fmt)


def main():
    output = subprocess.run([sys.argv[1]], check=True, capture_output=True).stdout
    cases = [json.loads(line) for line in output.decode('utf-8').splitlines() if line]
    formats = set()
    for case in cases:
        formats.add(case['format'])
        try:
            read(case)
        except Exception as error:  # a reader that refuses the text
            failures.append('%s: %s: %r\n  text %r' % (case['format'], type(error).__name__,
                                                       error, case['text']))
    for failure in failures:
        print(failure)
    print('%d texts of %d formats read back, %d mismatches'
          % (len(cases), len(formats), len(failures)))
    return 1 if failures or len(formats) < 13 else 0


if __name__ == '__main__':
    sys.exit(main())
