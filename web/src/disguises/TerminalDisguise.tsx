import { useEffect, useState } from "react";
import {
  appendTerminalLine,
  initialTerminal,
  TERMINAL_HEADER,
  TERMINAL_INTERVAL_MS,
} from "./terminalLog";
import "./disguises.css";

/** A terminal running a long build. Its output is the build tool's own words, so it is not translated. */
export function TerminalDisguise() {
  const [log, setLog] = useState(initialTerminal);
  useEffect(() => {
    const timer = window.setInterval(() => setLog((state) => appendTerminalLine(state, Date.now())), TERMINAL_INTERVAL_MS);
    return () => window.clearInterval(timer);
  }, []);
  return (
    <div className="hc-disguise hc-terminal" data-disguise="decoy_kernel_build">
      <div className="hc-terminal-header">
        <span className="hc-terminal-ping" aria-hidden="true" />
        <span>{TERMINAL_HEADER}</span>
      </div>
      <div className="hc-terminal-log" data-testid="terminal-log">
        {log.lines.map((line, index) => (
          <p key={`${log.next}-${index}`}>{line}</p>
        ))}
      </div>
    </div>
  );
}
