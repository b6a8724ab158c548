// The one place the lock screen takes its cover renderer from.
export { CoverRenderer, isSceneMode } from "./CoverStandIn";
