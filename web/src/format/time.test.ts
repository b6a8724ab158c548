import { afterEach, describe, expect, it, vi } from "vitest";
import { i18n } from "../i18n/setup";
import type { AwaySessionSummary } from "../models/records";
import { formatClock, formatDay, formatDuration, formatList, sessionLength, sessionNeedsAttention, sessionSummary } from "./time";

const en = i18n.cloneInstance({ lng: "en" });
const zh = i18n.cloneInstance({ lng: "zh-Hans" });

function session(counts: Partial<AwaySessionSummary> = {}): AwaySessionSummary {
  return {
    startedAtMs: 1_000_000,
    endedAtMs: null,
    physicalKeyPressesBlocked: 0,
    physicalMouseClicksBlocked: 0,
    physicalMouseMovesBlocked: 0,
    failedUnlockAttempts: 0,
    displayUnplugEvents: 0,
    agentSyntheticEventsPassed: 0,
    events: [],
    ...counts,
  };
}

describe("formatDuration", () => {
  it.each([
    [-5_000, "0 seconds"],
    [1_000, "1 second"],
    [59_999, "59 seconds"],
    [60_000, "1 minute"],
    [3_599_000, "59 minutes"],
    [3_600_000, "1 hour 0 minutes"],
    [2 * 3_600_000 + 61_000, "2 hours 1 minute"],
  ])("%d ms reads %s", (ms, text) => {
    expect(formatDuration(en, ms)).toBe(text);
  });

  it("writes both counts out in Chinese too", () => {
    expect(formatDuration(zh, 3_600_000)).toBe("1 小时 0 分钟");
  });
});

describe("sessions", () => {
  it("measures an open session up to now and an ended one to its end", () => {
    expect(sessionLength(en, session(), 1_000_000 + 42 * 60_000)).toBe("42 minutes");
    expect(sessionLength(en, session({ endedAtMs: 1_000_000 + 9_000 }), 9e12)).toBe("9 seconds");
  });

  it("summarises the counts above zero in order", () => {
    expect(sessionSummary(en, session())).toBe("nothing unusual");
    expect(
      sessionSummary(en, session({ agentSyntheticEventsPassed: 128, failedUnlockAttempts: 1, physicalKeyPressesBlocked: 14 })),
    ).toBe("1 failed unlock, 14 keys blocked, 128 agent actions");
    expect(sessionSummary(zh, session({ displayUnplugEvents: 2, physicalMouseClicksBlocked: 3 }))).toBe(
      "2 次断开显示器，拦截 3 次点击",
    );
  });

  it("needs attention after a failed unlock or an unplugged display", () => {
    expect(sessionNeedsAttention(session({ physicalKeyPressesBlocked: 5 }))).toBe(false);
    expect(sessionNeedsAttention(session({ failedUnlockAttempts: 1 }))).toBe(true);
    expect(sessionNeedsAttention(session({ displayUnplugEvents: 1 }))).toBe(true);
  });
});

describe("formatList", () => {
  it("joins names the language's way", () => {
    expect(formatList("en", ["A", "B", "C"])).toBe("A, B, and C");
    expect(formatList("zh-Hans", ["甲", "乙"])).toBe("甲和乙");
  });
});

describe("clock times and day headings", () => {
  afterEach(() => vi.restoreAllMocks());
  const morning = new Date(2026, 2, 14, 9, 5).getTime();
  const evening = new Date(2026, 2, 15, 21, 40).getTime();

  it("format in each language and build one formatter per language and pattern", () => {
    const Original = Intl.DateTimeFormat;
    const made = vi.spyOn(Intl, "DateTimeFormat").mockImplementation(function (...args: ConstructorParameters<typeof Original>) {
      return new Original(...args);
    } as typeof Original);
    const all = () => [
      formatClock("en", morning),
      formatClock("zh-Hans", morning),
      formatClock("en", evening),
      formatDay("en", morning),
      formatDay("zh-Hans", evening),
    ];
    expect(all()).toEqual(["09:05 AM", "09:05", "09:40 PM", "Saturday, March 14", "3月15日星期日"]);
    const first = made.mock.calls.length;
    expect(all()).toEqual(["09:05 AM", "09:05", "09:40 PM", "Saturday, March 14", "3月15日星期日"]);
    expect(made.mock.calls.length).toBe(first);
  });
});
