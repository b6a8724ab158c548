import { useEffect, useState } from "react";

/** Whole minutes since the epoch, updated 20 ms after every minute boundary. */
export function useMinuteTick(): number {
  const [minute, setMinute] = useState(() => Math.floor(Date.now() / 60_000));
  useEffect(() => {
    let timer: ReturnType<typeof setTimeout>;
    const arm = () => {
      const now = Date.now();
      timer = setTimeout(() => {
        setMinute(Math.floor(Date.now() / 60_000));
        arm();
      }, 60_000 - (now % 60_000) + 20);
    };
    arm();
    return () => clearTimeout(timer);
  }, []);
  return minute;
}
