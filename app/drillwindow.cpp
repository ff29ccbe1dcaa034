#include "app/drillwindow.h"

#include "app/placement.h"
#include "app/program.h"

#include <QApplication>
#include <QMenuBar>

namespace brelo {

DrillWindow::DrillWindow(Program& program, const QString& name)
    : FormWindow(program, name)
{
    setWindowIcon(QIcon(QStringLiteral(":/pictures/brelo.xpm")));
    menuBar()->setFont(QApplication::font());
    QMenu* options = menuBar()->addMenu(QStringLiteral("&Options"));
    options->setObjectName(QStringLiteral("mnuOptions"));
    mnuOntop_ = options->addAction(QStringLiteral("On&Top"));
    mnuOntop_->setObjectName(QStringLiteral("mnuOntop"));
    mnuOntop_->setCheckable(true);
    connect(mnuOntop_, &QAction::triggered, this, [this] {
        // The menu has already moved the check mark; the toggle reads the
        // mark as it stood before the click.
        mnuOntop_->setChecked(!mnuOntop_->isChecked());
        toggleOnTop(this, mnuOntop_);
    });
}

void DrillWindow::beginLoad()
{
    centerOnScreen(this);
    toggleOnTop(this, mnuOntop_);
    SharedValues& shared = program().shared();
    setMessages(shared);
    shared.windowTitle += QStringLiteral(" 9. lecke");
}

} // namespace brelo
