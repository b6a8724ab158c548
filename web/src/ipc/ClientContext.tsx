import { createContext, useContext, type ReactNode } from "react";
import type { CommandClient } from "./commands";

const ClientContext = createContext<CommandClient | null>(null);

/** Hands the window's command client to the pages and controls below it. */
export function ClientProvider({ client, children }: { client: CommandClient; children: ReactNode }) {
  return <ClientContext.Provider value={client}>{children}</ClientContext.Provider>;
}

export function useClient(): CommandClient {
  const client = useContext(ClientContext);
  if (client === null) throw new Error("useClient needs a ClientProvider above it");
  return client;
}
