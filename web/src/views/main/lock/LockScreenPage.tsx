import { Lock } from "lucide-react";
import { useLayoutEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { coreAppearance, type Appearance } from "../../../appearance/appearance";
import { Button, Link, Notice, Pill, Row, Section, Stack } from "../../../controls";
import { keyPlatform } from "../../../format/platform";
import { formatShortcut } from "../../../format/shortcut";
import { sessionLength, sessionNeedsAttention, sessionSummary } from "../../../format/time";
import { useTranslateText } from "../../../i18n/useTranslateText";
import { useClient } from "../../../ipc/ClientContext";
import type { FullAppSnapshot, PhysicalDisplay } from "../../../models/records";
import { MODES, modeById } from "../../../scenes/catalogue";
import { readSceneSettings, withSceneOption, type SceneChange } from "../../../scenes/options";
import { useAsyncAction } from "../../../state/useAsyncAction";
import type { PageProps } from "../pageProps";
import { CoverGallery } from "./CoverGallery";
import { CoverPicture } from "./CoverPicture";
import { DisplayMap } from "./DisplayMap";
import { ModeOptions } from "./ModeOptions";
import { largestDisplaySide } from "./photo";
import { SceneOptions } from "./SceneOptions";
import { UnlockPanel } from "./UnlockPanel";
import "./lockScreen.css";

const HERO_FOOT_PX = 104;

/** The selected display, else the primary one, else the first. */
export function selectedDisplay(displays: readonly PhysicalDisplay[], id: string | null): PhysicalDisplay | null {
  return displays.find((d) => d.hardwareId === id) ?? displays.find((d) => d.isPrimary) ?? displays[0] ?? null;
}

/** Locks and previews, unlocks, and chooses what each display shows. */
export function LockScreenPage({ snapshot, updateSettings, onSnapshot, onOpen, extension }: PageProps) {
  const { t } = useTranslation();
  const [selectedId, setSelectedId] = useState<string | null>(null);
  const accessor = extension.screenAppearance ?? coreAppearance;
  const { displays, settings, lockState } = snapshot;
  const display = selectedDisplay(displays, selectedId);
  const perDisplay = extension.screenAppearance !== undefined && displays.length > 1;
  const appearance = display ? accessor.get(settings, display.hardwareId) : null;
  const name = appearance ? t(modeById(appearance.mode)?.labelKey ?? "app:page.lock.title") : t("app:page.lock.title");
  const locked = lockState.isLocked;
  const { root, folded } = useCollapsingHero();

  // Each change hands back its save, so a debounced control can snap back when the save is refused.
  const changeAppearance = (change: Partial<Appearance>) =>
    display ? updateSettings((s) => accessor.set(s, display, { ...accessor.get(s, display.hardwareId), ...change })) : undefined;
  const changeScenes = (change: SceneChange) => updateSettings((s) => withSceneOption(s, change));

  return (
    <div className="lock-page" ref={root}>
      <LockHero
        snapshot={snapshot}
        display={display}
        name={name}
        perDisplay={perDisplay}
        select={setSelectedId}
        accessor={accessor}
      />
      {display && appearance && !locked && lockState.lastCompletedSession && (
        <LastSessionBanner snapshot={snapshot} onSnapshot={onSnapshot} onOpen={onOpen} />
      )}
      <ShortcutProblem snapshot={snapshot} onOpen={onOpen} />
      {display && appearance && (
        <div className="settings-page lock-body">
          <Section title={t("app:curtain.title")} width="major" plain footer={t("app:curtain.galleryHint", { total: MODES.length })}>
            <CoverGallery appearance={appearance} settings={settings} disabled={locked} change={changeAppearance} />
          </Section>
          <div className="lock-side">
            <Stack>
              <div className="lock-preview">
                {folded && <CoverPicture appearance={appearance} hardwareId={display.hardwareId} settings={settings} />}
              </div>
              <Section title={t("app:curtain.settingsOf", { name })} testId="cover-settings">
                {perDisplay && <PerDisplayRow snapshot={snapshot} display={display} appearance={appearance} accessor={accessor} updateSettings={updateSettings} />}
                <ModeOptions
                  appearance={appearance}
                  dimming={settings.defaultTransparentTintPct}
                  disabled={locked}
                  photoSide={largestDisplaySide(displays)}
                  change={changeAppearance}
                  changeDimming={(value) => updateSettings((s) => ({ ...s, defaultTransparentTintPct: value }))}
                />
                <SceneOptions mode={appearance.mode} options={readSceneSettings(settings)} disabled={locked} change={changeScenes} />
              </Section>
            </Stack>
          </div>
        </div>
      )}
    </div>
  );
}

interface LockHeroProps {
  snapshot: FullAppSnapshot;
  display: PhysicalDisplay | null;
  name: string;
  perDisplay: boolean;
  select(hardwareId: string): void;
  accessor: typeof coreAppearance;
}

function LockHero({ snapshot, display, name, perDisplay, select, accessor }: LockHeroProps) {
  const { t } = useTranslation();
  const { displays, lockState, settings } = snapshot;
  const locked = lockState.isLocked;
  const chip = locked
    ? t("app:common.locked")
    : `${t("app:lock.notLocked")} · ${t("app:lock.connected", { count: displays.length })}`;

  return (
    <header className={locked ? "lock-hero is-locked" : "lock-hero"} data-theme="dark">
      {display && (
        <div className="lock-hero-curtain">
          <CoverPicture appearance={accessor.get(settings, display.hardwareId)} hardwareId={display.hardwareId} settings={settings} />
        </div>
      )}
      <div className="lock-hero-shade" />
      {displays.length > 1 && (
        <div className="lock-hero-map">
          <DisplayMap snapshot={snapshot} accessor={accessor} selectedId={display?.hardwareId ?? null} marksSelection={perDisplay} select={select} />
        </div>
      )}
      <div className="lock-hero-foot">
        <span className={locked ? "lock-hero-chip is-locked" : "lock-hero-chip"} data-testid="hero-chip">
          {chip}
        </span>
        <h1 className="lock-hero-title">{name}</h1>
        <p className="lock-hero-description">{t(display ? "app:page.lock.description" : "app:curtain.noScreens")}</p>
        {!locked && display && <LockActions snapshot={snapshot} />}
      </div>
      {locked && (
        <div className="lock-hero-bar">
          <UnlockPanel snapshot={snapshot} />
        </div>
      )}
    </header>
  );
}

function LockActions({ snapshot }: { snapshot: FullAppSnapshot }) {
  const { t } = useTranslation();
  const client = useClient();
  const action = useAsyncAction();
  const shortcut = snapshot.settings.globalShortcut;
  return (
    <div className="lock-hero-actions">
      <Button disabled={action.busy} onClick={() => void action.run(() => client.lockScreens(15, null))}>
        {t("app:lock.preview")}
      </Button>
      <button
        type="button"
        className="settings-button is-default is-primary"
        disabled={action.busy || !snapshot.capabilities.ghostPassReady}
        onClick={() => void action.run(() => client.lockScreens(null, null))}
      >
        <Lock size={14} strokeWidth={2.2} aria-hidden="true" />
        {action.busy ? t("app:lock.locking") : t("app:common.lockAll")}
        {shortcut !== "" && <kbd className="lock-shortcut">{formatShortcut(shortcut, keyPlatform())}</kbd>}
      </button>
    </div>
  );
}

interface PerDisplayRowProps {
  snapshot: FullAppSnapshot;
  display: PhysicalDisplay;
  appearance: Appearance;
  accessor: typeof coreAppearance;
  updateSettings: PageProps["updateSettings"];
}

function PerDisplayRow({ snapshot, display, appearance, accessor, updateSettings }: PerDisplayRowProps) {
  const { t } = useTranslation();
  const client = useClient();
  const action = useAsyncAction();
  const locked = snapshot.lockState.isLocked;
  return (
    <Row
      title={display.name}
      testId="per-display"
      below={
        <div className="settings-inline">
          <Link disabled={locked} onClick={() => void updateSettings((s) => accessor.setAll(s, appearance))}>
            {t("app:curtain.useForAll")}
          </Link>
          <Button
            disabled={locked || action.busy || !snapshot.capabilities.ghostPassReady}
            onClick={() => void action.run(() => client.lockScreens(null, [display.hardwareId]))}
          >
            {t("app:lock.lockThis")}
          </Button>
        </div>
      }
    />
  );
}

function LastSessionBanner({ snapshot, onSnapshot, onOpen }: Pick<PageProps, "snapshot" | "onSnapshot" | "onOpen">) {
  const { t, i18n } = useTranslation();
  const client = useClient();
  const action = useAsyncAction();
  const session = snapshot.lockState.lastCompletedSession!;
  return (
    <Notice
      tone={sessionNeedsAttention(session) ? "warning" : "info"}
      testId="last-session"
      action={
        <div className="settings-inline">
          <Link onClick={() => onOpen("history")}>{t("app:lock.viewHistory")}</Link>
          <Link disabled={action.busy} onClick={() => void action.run(async () => onSnapshot(await client.dismissCompletedSession()))}>
            {t("app:common.close")}
          </Link>
        </div>
      }
    >
      {t("app:lock.lastSession", { duration: sessionLength(i18n, session, Date.now()), summary: sessionSummary(i18n, session) })}
    </Notice>
  );
}

function ShortcutProblem({ snapshot, onOpen }: Pick<PageProps, "snapshot" | "onOpen">) {
  const { t } = useTranslation();
  const translate = useTranslateText();
  if (snapshot.shortcutError === null) return null;
  return (
    <div className="settings-card" data-testid="shortcut-problem">
      <Row title={t("app:check.shortcut")} subtitle={translate(snapshot.shortcutError)} tag={<Pill tone="orange">{t("app:check.notWorking")}</Pill>}>
        <Button onClick={() => onOpen("general")}>{t("app:common.change")}</Button>
      </Row>
    </div>
  );
}

/**
 * Publishes how far the sticky hero has folded away as it scrolls:
 * --hero-room, --hero-gone and --hero-part on the page.
 */
function useCollapsingHero() {
  const root = useRef<HTMLDivElement>(null);
  // The side preview draws only once it has room (the hero has begun to fold).
  const [folded, setFolded] = useState(false);
  useLayoutEffect(() => {
    const page = root.current;
    const hero = page?.querySelector<HTMLElement>(".lock-hero");
    const scroller = page?.closest<HTMLElement>(".settings-scroll");
    if (!page || !hero || !scroller) return;
    const update = () => {
      const room = Math.max(0, hero.offsetHeight - HERO_FOOT_PX);
      const offset = page.offsetTop;
      const gone = Math.min(Math.max(0, scroller.scrollTop - offset), room);
      page.style.setProperty("--hero-room", `${room}px`);
      page.style.setProperty("--hero-gone", `${gone}px`);
      page.style.setProperty("--hero-part", String(room === 0 ? 0 : gone / room));
      setFolded(gone > 0);
    };
    update();
    scroller.addEventListener("scroll", update, { passive: true });
    const observer = new ResizeObserver(update);
    observer.observe(hero);
    observer.observe(scroller);
    return () => {
      scroller.removeEventListener("scroll", update);
      observer.disconnect();
    };
  }, []);
  return { root, folded };
}
