import { Bot, SquareTerminal, X } from "lucide-react";
import { Fragment, useState } from "react";
import { useTranslation } from "react-i18next";
import { FormScope, Page, Row, Section, SubmitButton, SwitchRow, TextField } from "../../../controls";
import type { PageProps } from "../pageProps";
import { withProgram } from "./whitelist";

/** Which programs may drive the computer while it is locked. */
export function AgentsPage({ snapshot, updateSettings, extension }: PageProps) {
  const { t } = useTranslation();
  const [typed, setTyped] = useState("");
  const { strictAgentWhitelist, agentWhitelist } = snapshot.settings;
  const locked = snapshot.lockState.isLocked;

  const add = () => {
    const text = typed;
    setTyped("");
    if (text.trim() === "") return;
    void updateSettings((s) => ({ ...s, agentWhitelist: withProgram(s.agentWhitelist, text) }));
  };
  const remove = (name: string) => void updateSettings((s) => ({ ...s, agentWhitelist: s.agentWhitelist.filter((n) => n !== name) }));

  return (
    <Page>
      <Section title={t("app:agents.allowed")} icon={<Bot aria-hidden="true" />} width="major" testId="agents-allowed">
        <SwitchRow
          title={t("app:agents.onlyListed")}
          subtitle={t("app:agents.onlyListedHint")}
          checked={strictAgentWhitelist}
          disabled={locked}
          change={(on) => void updateSettings((s) => ({ ...s, strictAgentWhitelist: on }))}
        />
        {agentWhitelist.length > 0 && (
          <div className="settings-row">
            <ul className="settings-chips">
              {agentWhitelist.map((name) => (
                <li key={name} className="settings-chip">
                  <span>{name}</span>
                  <button type="button" aria-label={t("app:agents.remove", { name })} disabled={locked} onClick={() => remove(name)}>
                    <X size={11} strokeWidth={2.5} aria-hidden="true" />
                  </button>
                </li>
              ))}
            </ul>
          </div>
        )}
        <FormScope onSubmit={add}>
          <Row title={t("app:agents.addProgram")}>
            <TextField label={t("app:agents.programName")} placeholder={t("app:agents.programName")} width={180} value={typed} change={setTyped} disabled={locked} testId="add-program" />
            <SubmitButton disabled={locked || typed.trim() === ""}>{t("app:common.add")}</SubmitButton>
          </Row>
        </FormScope>
      </Section>
      <Section title={t("app:agents.commandLine")} icon={<SquareTerminal aria-hidden="true" />} tone="green" width="minor" plain>
        <pre className="settings-terminal">
          <code>
            <TerminalLine command="curtain status" />
            {"\n"}
            <TerminalLine command="curtain lock --preview 15" />
            {"\n"}
            <TerminalLine command={`curtain agent --name "Codex" --task "${t("app:agents.exampleTask")}" --progress 80`} />
          </code>
        </pre>
      </Section>
      {extension.renderAgentSections?.({ snapshot, updateSettings })}
    </Page>
  );
}

/** One example command; a narrow box wraps it between words, never inside a flag. */
function TerminalLine({ command }: { command: string }) {
  const words = command.split(" ");
  return (
    <>
      <span className="settings-terminal-prompt">$ </span>
      {words.map((word, index) => (
        <Fragment key={index}>
          {index > 0 && " "}
          <span className="settings-terminal-word">{word}</span>
        </Fragment>
      ))}
    </>
  );
}
