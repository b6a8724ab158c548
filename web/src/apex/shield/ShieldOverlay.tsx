// The edition's layer over a lock screen's cover: the agent's status card
// and the progress of a click-spot sequence.
import { useTranslation } from "react-i18next";
import type { FullAppSnapshot, ResolvedCurtainContent } from "../../models/records";
import { isSceneMode } from "../../shield/coverLayer";

const NO_HUD_MODES = new Set(["decoy_macos_update", "decoy_win_update", "decoy_win_bsod"]);
const HOTSPOT_STATE = "apex.hotspot_sequence";

function showsAgentHud(content: ResolvedCurtainContent): boolean {
  const metadata = content.metadata as { showAgentHud?: unknown } | null;
  return metadata?.showAgentHud === true && !NO_HUD_MODES.has(content.mode) && !isSceneMode(content.mode);
}

function AgentHud({ snapshot }: { snapshot: FullAppSnapshot }) {
  const { t } = useTranslation();
  const agent = snapshot.agentStatus;
  const lastLog = agent.recentLogs.at(-1)?.text;
  return (
    <div
      className="absolute bottom-32 left-12 w-80 space-y-2 rounded-xl bg-[#101a31] p-4 text-sm"
      data-testid="agent-hud"
    >
      <p className="text-[#c5d0e6]">{agent.agentName}</p>
      <p className="font-semibold">{agent.currentTask || t("apex:agentHud.noTask")}</p>
      {agent.progressPct !== null && (
        <div className="h-1.5 overflow-hidden rounded-full bg-[#33435f]">
          <div
            className="h-full rounded-full bg-[#8faeff] transition-[width] duration-500"
            style={{ width: `${Math.min(100, Math.max(0, agent.progressPct))}%` }}
          />
        </div>
      )}
      {lastLog !== undefined && <p className="truncate text-[#c5d0e6]">{lastLog}</p>}
    </div>
  );
}

function HotspotBadge({ snapshot }: { snapshot: FullAppSnapshot }) {
  const state = snapshot.lockState.extensionState[HOTSPOT_STATE] as { progress?: unknown; total?: unknown } | undefined;
  if (typeof state?.progress !== "number" || state.progress <= 0) return null;
  return (
    <div className="absolute top-5 left-5 rounded-lg bg-[#101a31] px-3 py-1.5 text-sm tabular-nums" data-testid="hotspot-badge">
      {`${state.progress} / ${String(state.total ?? "")}`}
    </div>
  );
}

export function ShieldOverlay({ content, snapshot }: { content: ResolvedCurtainContent; snapshot: FullAppSnapshot }) {
  return (
    <>
      {showsAgentHud(content) && <AgentHud snapshot={snapshot} />}
      <HotspotBadge snapshot={snapshot} />
    </>
  );
}
