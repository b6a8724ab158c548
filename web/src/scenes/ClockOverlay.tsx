// Date and time above a cover, shifted a little every minute against burn-in.
import { useTranslation } from "react-i18next";
import { useMinuteTick } from "./useMinuteTick";

export function clockTexts(now: Date, language: string, hour12: boolean): { date: string; time: string } {
  const date = new Intl.DateTimeFormat(language, { weekday: "long", month: "long", day: "numeric" }).format(now);
  const time = new Intl.DateTimeFormat(language, { hour: "numeric", minute: "2-digit", hourCycle: hour12 ? "h12" : "h23" })
    .formatToParts(now)
    .filter((part) => part.type !== "dayPeriod")
    .map((part) => part.value)
    .join("")
    .trim();
  return { date, time };
}

export function ClockOverlay({ hour12 }: { hour12: boolean }) {
  const { i18n } = useTranslation();
  const minute = useMinuteTick();
  const { date, time } = clockTexts(new Date(), i18n.language, hour12);
  const shiftX = (minute % 5) - 2;
  const shiftY = (minute % 3) - 1;
  return (
    <div
      data-testid="clock-overlay"
      style={{
        position: "absolute",
        inset: 0,
        pointerEvents: "none",
        color: "#fff",
        textAlign: "center",
        paddingTop: "11cqh",
        transform: `translate(${shiftX}cqh, ${shiftY}cqh)`,
        textShadow: "0 0.2cqh 2.5cqh rgb(0 0 0 / 0.6)",
        fontWeight: 600,
      }}
    >
      <div style={{ fontSize: "2.9cqh", lineHeight: 1.4 }}>{date}</div>
      <div style={{ fontSize: "15cqh", lineHeight: 1.1, fontVariantNumeric: "tabular-nums" }}>{time}</div>
    </div>
  );
}
