import * as RadixDialog from "@radix-ui/react-dialog";
import type { ReactNode } from "react";

interface ModalProps {
  open: boolean;
  /** Escape, a click outside and the window's own close all land here. */
  onClose(): void;
  title: ReactNode;
  description?: ReactNode;
  children: ReactNode;
}

/** A modal dialog over the window. */
export function Modal({ open, onClose, title, description, children }: ModalProps) {
  return (
    <RadixDialog.Root open={open} onOpenChange={(next) => !next && onClose()}>
      <RadixDialog.Portal>
        <RadixDialog.Overlay className="settings-modal-overlay" />
        <RadixDialog.Content className="settings-modal">
          <RadixDialog.Title className="settings-modal-title">{title}</RadixDialog.Title>
          {description ? (
            <RadixDialog.Description className="settings-modal-description">{description}</RadixDialog.Description>
          ) : (
            <RadixDialog.Description className="sr-only">{title}</RadixDialog.Description>
          )}
          {children}
        </RadixDialog.Content>
      </RadixDialog.Portal>
    </RadixDialog.Root>
  );
}
