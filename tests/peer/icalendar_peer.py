#!/usr/bin/python3
"""The other side of the calendar tests: a real RFC 5545 library.

  icalendar_peer.py expand FILE START END  prints, per UID, the occurrences
      the library expands between START and END (YYYYMMDDTHHMMSS, local
      floating times), one line each: UID TIME TIME ...
  icalendar_peer.py write FILE             writes a calendar made with the
      library: events with every rule that maps onto a repeat rule, one in a
      time zone described by a VTIMEZONE, and one whose rule has no equal.

Run with Debian's /usr/bin/python3 (python3-icalendar,
python3-recurring-ical-events).
"""
import datetime
import sys

import icalendar
import recurring_ical_events

FORMAT = "%Y%m%dT%H%M%S"


def expand(path, start, end):
    with open(path, "rb") as f:
        calendar = icalendar.Calendar.from_ical(f.read())
    first = datetime.datetime.strptime(start, FORMAT)
    last = datetime.datetime.strptime(end, FORMAT)
    found = {}
    for event in recurring_ical_events.of(calendar).between(first, last):
        when = event["DTSTART"].dt
        if not first <= when < last:
            continue
        found.setdefault(str(event["UID"]), []).append(when.strftime(FORMAT))
    for uid in sorted(found):
        print(uid, *sorted(found[uid]))


def event(uid, summary, start, rule=None, **extra):
    e = icalendar.Event()
    e.add("uid", uid)
    e.add("dtstamp", datetime.datetime(2026, 12, 1, tzinfo=datetime.timezone.utc))
    e.add("summary", summary)
    e.add("dtstart", start)
    if rule:
        e.add("rrule", rule)
    for name, value in extra.items():
        e.add(name, value)
    return e


def write(path):
    calendar = icalendar.Calendar()
    calendar.add("prodid", "-//peer test//EN")
    calendar.add("version", "2.0")
    # A zone of its own, five hours west, summer time from the last Sunday of
    # March to the last Sunday of October.
    zone = icalendar.Timezone()
    zone.add("tzid", "Test/West")
    summer = icalendar.TimezoneDaylight()
    summer.add("dtstart", datetime.datetime(2000, 3, 26, 2, 0))
    summer.add("tzoffsetfrom", datetime.timedelta(hours=-5))
    summer.add("tzoffsetto", datetime.timedelta(hours=-4))
    summer.add("rrule", {"freq": "yearly", "bymonth": 3, "byday": "-1su"})
    winter = icalendar.TimezoneStandard()
    winter.add("dtstart", datetime.datetime(2000, 10, 29, 2, 0))
    winter.add("tzoffsetfrom", datetime.timedelta(hours=-4))
    winter.add("tzoffsetto", datetime.timedelta(hours=-5))
    winter.add("rrule", {"freq": "yearly", "bymonth": 10, "byday": "-1su"})
    zone.add_component(summer)
    zone.add_component(winter)
    calendar.add_component(zone)

    at = datetime.datetime
    units = ["secondly", "minutely", "hourly", "daily", "weekly", "monthly", "yearly"]
    for n, unit in enumerate(units):
        calendar.add_component(event(f"every-{unit}", f"Every {n + 2} {unit}",
                                     at(2027, 1, 5, 6, 30), {"freq": unit, "interval": n + 2}))
    calendar.add_component(event("weekdays", "Standup; daily, at 9", at(2027, 1, 4, 9, 0),
                                 {"freq": "weekly", "byday": ["mo", "tu", "we", "th", "fr"]}))
    calendar.add_component(event("once", "Dentist \u00e9t\u00e9", at(2027, 2, 3, 14, 15)))
    summer_start = at(2027, 7, 1, 12, 0)
    e = icalendar.Event()
    e.add("uid", "zoned")
    e.add("dtstamp", at(2026, 12, 1, tzinfo=datetime.timezone.utc))
    e.add("summary", "Call west")
    e.add("dtstart", summer_start)
    e["DTSTART"].params["TZID"] = "Test/West"
    calendar.add_component(e)
    calendar.add_component(event("utc", "Launch", at(2027, 3, 1, 18, 0, tzinfo=datetime.timezone.utc)))
    calendar.add_component(event("third-friday", "Third Friday", at(2027, 1, 15, 16, 0),
                                 {"freq": "monthly", "byday": "3fr"}))
    with open(path, "wb") as f:
        f.write(calendar.to_ical())


if __name__ == "__main__":
    if len(sys.argv) == 5 and sys.argv[1] == "expand":
        expand(*sys.argv[2:])
    elif len(sys.argv) == 3 and sys.argv[1] == "write":
        write(sys.argv[2])
    else:
        sys.exit(__doc__)
